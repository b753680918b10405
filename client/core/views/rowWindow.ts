/** Rows drawn beyond each edge of the visible part, so that a short scroll shows no gap. */
const OVERSCAN = 6;

/**
 * The top of every row, in pixels from the top of the list, and the list's height last:
 * `tops[i]` for row i, `tops[count]` for the whole. A row of unknown height (`heightOf`
 * answers undefined) counts `estimate`.
 */
export function rowTops(count: number, estimate: number, heightOf: (index: number) => number | undefined = () => undefined): Float64Array {
  const tops = new Float64Array(count + 1);
  for (let index = 0; index < count; index++) tops[index + 1] = (tops[index] as number) + (heightOf(index) ?? estimate);
  return tops;
}

/** The last row whose top is at or above `y`: the row at `y` (0 when `y` is above every row). */
export function rowAt(tops: ArrayLike<number>, y: number): number {
  let low = 0;
  let high = tops.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if ((tops[middle] as number) <= y) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

/** A row to draw, with the room to leave before it for the rows left out since the previous one. */
export interface WindowPart {
  index: number;
  gap: number;
}

export interface DrawnRows {
  /** The rows to draw, in order. */
  parts: WindowPart[];
  /** Room after the last drawn row for the rows left out below it. */
  below: number;
  /** The visible rows and those around them, `kept` aside: first and one past the last. */
  first: number;
  end: number;
}

/**
 * The rows to draw of a list laid out by `tops` (see `rowTops`), scrolled `offset` pixels
 * into it, of which `height` pixels can be seen: the rows in sight, `overscan` rows around
 * them, and the `kept` rows (the one holding the keyboard focus, the list's Tab stop)
 * wherever they are, so that scrolling never takes the focus away. Kept rows that the list
 * does not hold are left out.
 */
export function drawnRows(tops: ArrayLike<number>, offset: number, height: number, kept: readonly number[] = [], overscan = OVERSCAN): DrawnRows {
  const count = tops.length - 1;
  if (count <= 0) return { parts: [], below: 0, first: 0, end: 0 };
  const firstVisible = rowAt(tops, Math.max(0, offset));
  const lastVisible = rowAt(tops, Math.max(0, offset + height - 1));
  const first = Math.max(0, firstVisible - overscan);
  const end = Math.min(count, lastVisible + 1 + overscan);
  const outside = [...new Set(kept)].filter((index) => Number.isInteger(index) && index >= 0 && index < count && (index < first || index >= end));
  outside.sort((a, b) => a - b);
  const indexes = outside.filter((index) => index < first);
  for (let index = first; index < end; index++) indexes.push(index);
  indexes.push(...outside.filter((index) => index >= end));
  let bottom = 0;
  const parts = indexes.map((index) => {
    const part = { index, gap: (tops[index] as number) - bottom };
    bottom = tops[index + 1] as number;
    return part;
  });
  return { parts, below: (tops[count] as number) - bottom, first, end };
}
