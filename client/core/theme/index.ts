export { THEME_KEY, applyStoredTheme, applyTheme, currentTheme, subscribeTheme, type Theme } from './theme';
export { useTheme } from './useTheme';
