import { afterEach, describe, expect, it, vi } from 'vitest';
import { THEME_KEY, applyStoredTheme, applyTheme, currentTheme, subscribeTheme } from './theme';

afterEach(() => {
  localStorage.clear();
  delete document.documentElement.dataset.theme;
});

describe('theme', () => {
  it.each([
    ['nothing stored', null, 'dark'],
    ['light stored', 'light', 'light'],
    ['dark stored', 'dark', 'dark'],
    ['an unknown value', 'sepia', 'dark'],
  ])('applies %s as %s, on the root element and in storage', (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(THEME_KEY, stored);
    applyStoredTheme();
    expect(currentTheme()).toBe(expected);
    expect(document.documentElement.getAttribute('data-theme')).toBe(expected);
    expect(localStorage.getItem(THEME_KEY)).toBe(expected);
  });

  it('tells every listener once per change, and survives storage refusing the write', () => {
    applyTheme('dark');
    const listener = vi.fn();
    const stop = subscribeTheme(listener);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    applyTheme('light');
    applyTheme('light');
    expect(listener).toHaveBeenCalledOnce();
    expect(currentTheme()).toBe('light');
    expect(document.documentElement.dataset.theme).toBe('light');
    stop();
    applyTheme('dark');
    expect(listener).toHaveBeenCalledOnce();
  });
});
