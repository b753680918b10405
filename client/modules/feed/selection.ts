import type { FeedItem } from './item';

/** Keep the rows of the chosen channels; no channel chosen keeps every row. */
export function filterByChannels<T extends Pick<FeedItem, 'category'>>(rows: readonly T[], channels: ReadonlySet<string>): T[] {
  if (channels.size === 0) return [...rows];
  return rows.filter((row) => row.category !== null && row.category !== undefined && channels.has(row.category));
}

/**
 * The selection once the rows have changed: none without rows, the first row when the
 * selected one is no longer listed (or nothing was selected), else unchanged.
 */
export function settleSelection(rows: readonly Pick<FeedItem, 'id'>[], selected: string | null): string | null {
  if (rows.some((row) => row.id === selected)) return selected;
  return rows[0]?.id ?? null;
}
