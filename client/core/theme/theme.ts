import { THEME_KEY } from '../start/keys';
import { valueStore } from '../store/valueStore';

export type Theme = 'dark' | 'light';

export { THEME_KEY };

function storedTheme(): Theme {
  try {
    return localStorage.getItem(THEME_KEY) === 'light' ? 'light' : 'dark';
  } catch {
    // Storage refused (private mode, quota): the default theme still draws the window.
    return 'dark';
  }
}

const theme = valueStore<Theme>('dark');

/** The theme in effect. */
export const currentTheme = theme.get;
/** Call `listener` after every change of theme; return the unsubscribe function. */
export const subscribeTheme = theme.subscribe;

/** Store `value`, show it on the document's root element, and tell every listener. */
export function applyTheme(value: Theme): void {
  try {
    localStorage.setItem(THEME_KEY, value);
  } catch (error) {
    console.warn('[tavrin] theme not stored:', error);
  }
  document.documentElement.dataset.theme = value;
  theme.set(value);
}

/** Apply the stored theme, "dark" when none (or an unknown value) is stored. */
export function applyStoredTheme(): void {
  applyTheme(storedTheme());
}
