import { useSyncExternalStore } from 'react';

// The same widths as the grid's media queries in syndic.css: two columns from 48rem, three from 80rem.
const TWO = '(min-width: 48rem)';
const THREE = '(min-width: 80rem)';

const matches = (query: string) => typeof window.matchMedia === 'function' && window.matchMedia(query).matches;

function followColumns(change: () => void) {
  if (typeof window.matchMedia !== 'function') return () => undefined;
  const lists = [TWO, THREE].map((query) => window.matchMedia(query));
  lists.forEach((list) => list.addEventListener('change', change));
  return () => lists.forEach((list) => list.removeEventListener('change', change));
}

const columns = () => (matches(THREE) ? 3 : matches(TWO) ? 2 : 1);

/** How many cards the grid lays side by side at the window's width, following it. */
export function useGridColumns(): number {
  return useSyncExternalStore(followColumns, columns);
}

/** The items cut into lines of `columns`, in order; the last line may be shorter. */
export function gridLines<T>(items: readonly T[], columns: number): T[][] {
  const lines: T[][] = [];
  for (let at = 0; at < items.length; at += columns) lines.push(items.slice(at, at + columns));
  return lines;
}
