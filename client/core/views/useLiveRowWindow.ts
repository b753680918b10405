import type { UIEvent } from 'react';
import { useLiveAnswer, useLiveQuery } from '../live';
import { useRowWindow } from './useRowWindow';

/**
 * Rows read at a time. A window starts and ends on whole pages, so a short scroll reads
 * nothing new and each statement watched covers the rows in sight with some to spare.
 */
export const WINDOW_PAGE_ROWS = 50;

/** The statement of one window of `sql`'s rows: its parameters are the number of rows and the first one. */
export const windowStatement = (sql: string): string => `${sql}\nLIMIT ? OFFSET ?`;

/** What a count statement answers: the number of rows in `n`, and whatever else it adds up. */
export interface RowCount {
  n: number;
}

export interface LiveRowWindow<T, C extends RowCount> {
  /** Loading until both the count and the first rows are in; an error when either failed. */
  state: 'loading' | 'ready' | 'error';
  error: unknown;
  /** The count statement's row; undefined until it answers. */
  counted: C | undefined;
  count: number;
  /** The rows to draw, in the statement's order, each with its place in the whole list. */
  rows: { index: number; row: T }[];
  /** Room for the rows left out above and below the drawn ones, in pixels. */
  above: number;
  below: number;
  onScroll: (event: UIEvent<HTMLElement>) => void;
}

/**
 * A long list of rows of `rowHeight` pixels, live from the replica without reading it
 * whole: `countSql` answers how many rows there are (the scroll height), and only the rows
 * in sight and around them are read, by `windowSql`, whose two parameters are the number
 * of rows and the first one (`windowStatement` makes it of a statement). Both are
 * watched, so the list follows every change. The window the view opens on stays watched for a while after
 * the view leaves it, like any live query, to be drawn at once when the view is shown
 * again; the others are dropped as soon as they are scrolled past.
 */
export function useLiveRowWindow<T, C extends RowCount = RowCount>(
  windowSql: string,
  countSql: string,
  rowHeight: number,
  attempt = 0,
): LiveRowWindow<T, C> {
  const counting = useLiveQuery<C>(countSql, [], attempt);
  const counted = counting.state === 'ready' ? counting.rows[0] : undefined;
  const count = Number(counted?.n ?? 0);
  const drawn = useRowWindow(count, rowHeight);
  const start = Math.floor(drawn.first / WINDOW_PAGE_ROWS) * WINDOW_PAGE_ROWS;
  const stop = Math.max(start + WINDOW_PAGE_ROWS, Math.ceil(drawn.end / WINDOW_PAGE_ROWS) * WINDOW_PAGE_ROWS);
  const opening = start === 0 && stop === WINDOW_PAGE_ROWS;
  const answer = useLiveAnswer<T>(windowSql, [stop - start, start], attempt, opening);
  // Until the window asked for answers, the one before it stays drawn where it covers.
  const [, heldStart] = JSON.parse(answer.parametersText) as [number, number];
  const held = answer.state.state === 'ready' ? answer.state.rows : [];
  const from = Math.max(drawn.first, heldStart);
  const to = Math.min(drawn.end, heldStart + held.length);
  const rows: { index: number; row: T }[] = [];
  for (let index = from; index < to; index++) rows.push({ index, row: held[index - heldStart] as T });
  const first = rows.length > 0 ? from : drawn.first;
  const failed = counting.state === 'error' ? counting : answer.state.state === 'error' ? answer.state : null;
  return {
    state: failed ? 'error' : counting.state === 'loading' || answer.state.state === 'loading' ? 'loading' : 'ready',
    error: failed?.error,
    counted,
    count,
    rows,
    above: first * rowHeight,
    below: Math.max(0, count - Math.max(first, to)) * rowHeight,
    onScroll: drawn.onScroll,
  };
}
