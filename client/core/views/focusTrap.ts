/**
 * Where Tab goes inside a dialog: the rules apart from the DOM, so that they can be
 * checked by table.
 */

// What a keyboard user can reach: disabled controls and elements taken out of the tab
// order (tabindex -1) are skipped, as the browser would.
const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The elements inside `box` that Tab reaches, in document order. */
export function focusableIn(box: Element): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.tabIndex >= 0 && element.closest('[hidden],[inert]') === null);
}

/**
 * The element Tab (or Shift+Tab when `backwards`) moves to from `current`, going round
 * from the last to the first and back: focus never leaves the list. From an element
 * outside the list, Tab goes to the first and Shift+Tab to the last. Null when the list
 * is empty.
 */
export function tabTarget<T>(list: readonly T[], current: T | null, backwards: boolean): T | null {
  if (list.length === 0) return null;
  const at = current === null ? -1 : list.indexOf(current);
  if (at < 0) return (backwards ? list.at(-1) : list[0]) ?? null;
  return list[(at + (backwards ? -1 : 1) + list.length) % list.length] ?? null;
}
