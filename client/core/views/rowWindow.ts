import { useState, useSyncExternalStore, type UIEvent } from 'react';

/** Rows drawn beyond each edge of the visible part, so that a short scroll shows no gap. */
const OVERSCAN = 6;

const followWindowHeight = (change: () => void) => {
  window.addEventListener('resize', change);
  return () => window.removeEventListener('resize', change);
};
const windowHeight = () => window.innerHeight;

export interface RowWindow {
  /** Index of the first row to draw and one past the last. */
  first: number;
  end: number;
  /** Room in pixels for the rows left out above and below. */
  above: number;
  below: number;
  onScroll: (event: UIEvent<HTMLElement>) => void;
}

/** Which of `count` rows of `rowHeight` pixels to draw in a list that scrolls on its own. */
export function rowWindow(count: number, rowHeight: number, firstVisible: number, height: number): Omit<RowWindow, 'onScroll'> {
  const first = Math.max(0, Math.min(firstVisible, count) - OVERSCAN);
  const end = Math.min(count, firstVisible + Math.ceil(height / rowHeight) + OVERSCAN);
  return { first, end, above: first * rowHeight, below: Math.max(0, count - end) * rowHeight };
}

/**
 * Draws only the rows of a long list that can be seen: thousands of leases or rents would
 * otherwise take the page seconds to lay out. The window's height bounds the visible part.
 */
export function useRowWindow(count: number, rowHeight: number): RowWindow {
  const [firstVisible, setFirstVisible] = useState(0);
  const height = useSyncExternalStore(followWindowHeight, windowHeight);
  const onScroll = (event: UIEvent<HTMLElement>) => setFirstVisible(Math.floor(event.currentTarget.scrollTop / rowHeight));
  return { ...rowWindow(count, rowHeight, firstVisible, height), onScroll };
}
