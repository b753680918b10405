import { describe, expect, it } from 'vitest';
import { drawnRows, rowAt, rowTops } from './rowWindow';

const indexes = (drawn: ReturnType<typeof drawnRows>) => drawn.parts.map((part) => part.index);
const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

describe('row tops', () => {
  it('counts the estimate for rows not measured, and the measured height for the others', () => {
    const measured = new Map([
      [1, 100],
      [3, 10],
    ]);
    expect([...rowTops(4, 40, (index) => measured.get(index))]).toEqual([0, 40, 140, 180, 190]);
    expect([...rowTops(0, 40)]).toEqual([0]);
  });

  it.each([
    ['above every row', -5, 0],
    ['on a row top', 40, 1],
    ['inside a row', 139, 1],
    ['past the end', 10_000, 3],
  ])('finds the row at a height %s', (_, y, row) => {
    expect(rowAt(rowTops(4, 40, (index) => (index === 1 ? 100 : undefined)), y)).toBe(row);
  });
});

describe('rows drawn for a scroll position', () => {
  const fixed = rowTops(10_000, 36);

  it.each([
    ['top of the list', 10_000, 0, range(0, 16), 0, (10_000 - 16) * 36],
    ['scrolled to a row top', 10_000, 1000 * 36, range(994, 1016), 994 * 36, (10_000 - 1016) * 36],
    ['scrolled into a row', 10_000, 1000 * 36 + 20, range(994, 1017), 994 * 36, (10_000 - 1017) * 36],
    ['at the end', 10_000, 10_000 * 36 - 360, range(9984, 10_000), 9984 * 36, 0],
    ['scrolled past a list that shrank', 10_000, 20_000 * 36, range(9993, 10_000), 9993 * 36, 0],
    ['scrolled past a short list that shrank', 10, 400 * 36, range(3, 10), 3 * 36, 0],
    ['a short list', 3, 0, range(0, 3), 0, 0],
  ])('%s', (_, count, offset, rows, gap, below) => {
    const drawn = drawnRows(count === 10_000 ? fixed : rowTops(count, 36), offset, 360);
    expect(indexes(drawn)).toEqual(rows);
    expect([drawn.first, drawn.end]).toEqual([rows[0], (rows.at(-1) as number) + 1]);
    expect(drawn.parts[0]?.gap).toBe(gap);
    expect(drawn.parts.slice(1).every((part) => part.gap === 0)).toBe(true);
    expect(drawn.below).toBe(below);
  });

  it('draws nothing for an empty list', () => {
    expect(drawnRows(rowTops(0, 36), 0, 360)).toEqual({ parts: [], below: 0, first: 0, end: 0 });
  });

  it.each([
    ['above the window', 3, [3, ...range(994, 1016)], [[3, 3 * 36], [994, (994 - 4) * 36]]],
    ['below the window', 5000, [...range(994, 1016), 5000], [[994, 994 * 36], [5000, (5000 - 1016) * 36]]],
    ['inside the window', 1000, range(994, 1016), [[994, 994 * 36]]],
    ['gone from a list that shrank', 20_000, range(994, 1016), [[994, 994 * 36]]],
  ])('keeps the focused row drawn in its place when it is %s', (_, kept, rows, gaps) => {
    const drawn = drawnRows(fixed, 1000 * 36, 360, [kept]);
    expect(indexes(drawn)).toEqual(rows);
    expect(drawn.parts.filter((part) => part.gap > 0).map((part) => [part.index, part.gap])).toEqual(gaps);
    // Every row stays where the whole list would put it.
    expect(drawn.parts.reduce((sum, part) => sum + part.gap, 0) + drawn.parts.length * 36 + drawn.below).toBe(10_000 * 36);
  });

  // 100 rows of 10 px in a box 50 px high, 4 rows on each side: the focused row and the
  // Tab stop stay drawn, each once, in order.
  it.each([
    ['at the top', 0, [], range(0, 9)],
    ['scrolled', 300, [], range(26, 39)],
    ['at the bottom', 950, [], range(91, 100)],
    ['with the tab stop above', 300, [2], [2, ...range(26, 39)]],
    ['with the tab stop below', 0, [80], [...range(0, 9), 80]],
    ['with the tab stop among them', 300, [30], range(26, 39)],
    ['with the focused row below and the tab stop above', 300, [60, 2], [2, ...range(26, 39), 60]],
    ['with the focused row as the tab stop', 300, [80, 80], [...range(26, 39), 80]],
  ])('draws a margin of 4 rows %s', (_, offset, kept, expected) => {
    expect(indexes(drawnRows(rowTops(100, 10), offset, 50, kept, 4))).toEqual(expected);
  });

  it('draws every row of a short list with a margin of 4 rows', () => {
    expect(indexes(drawnRows(rowTops(3, 10), 0, 500, [], 4))).toEqual([0, 1, 2]);
    expect(indexes(drawnRows(rowTops(0, 10), 0, 500, [0], 4))).toEqual([]);
  });

  it('follows measured heights: tall rows fill the view with fewer of them', () => {
    // Rows 0–99 of 40 px, then rows of 400 px: the view at 4000 px starts on row 100.
    const tops = rowTops(1000, 40, (index) => (index >= 100 ? 400 : undefined));
    const drawn = drawnRows(tops, 4000, 800);
    expect(indexes(drawn)).toEqual(range(94, 108));
    expect(drawn.parts[0]?.gap).toBe(94 * 40);
    expect(drawn.below).toBe((1000 - 108) * 400);
  });
});
