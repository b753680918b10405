/** Height of one row of the list, in CSS pixels; `.feed-row` has this fixed height. */
export const ROW_HEIGHT = 75;

/** Rows drawn beyond each edge of the visible part, so that a short scroll shows no gap. */
const OVERSCAN = 4;

/**
 * The positions of the rows to draw out of `count` rows of `rowHeight` pixels, in a box
 * `height` pixels high scrolled down by `scrollTop`: the visible rows and a few around
 * them, in order, plus `kept` (the row reached by Tab) wherever it is.
 */
export function windowRows(count: number, rowHeight: number, scrollTop: number, height: number, kept = -1): number[] {
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - OVERSCAN);
  const end = Math.min(count, Math.ceil((scrollTop + height) / rowHeight) + OVERSCAN);
  const shown: number[] = [];
  if (kept >= 0 && kept < first) shown.push(kept);
  for (let index = first; index < end; index++) shown.push(index);
  if (kept >= end && kept < count) shown.push(kept);
  return shown;
}
