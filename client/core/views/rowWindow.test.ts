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
    ['top of the list', 0, range(0, 16), 0, (10_000 - 16) * 36],
    ['scrolled into a row', 1000 * 36 + 20, range(994, 1017), 994 * 36, (10_000 - 1017) * 36],
    ['at the end', 10_000 * 36 - 360, range(9984, 10_000), 9984 * 36, 0],
    ['scrolled past a list that shrank', 20_000 * 36, range(9993, 10_000), 9993 * 36, 0],
  ])('%s', (_, offset, rows, gap, below) => {
    const drawn = drawnRows(fixed, offset, 360);
    expect(indexes(drawn)).toEqual(rows);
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
    const drawn = drawnRows(fixed, 1000 * 36, 360, kept);
    expect(indexes(drawn)).toEqual(rows);
    expect(drawn.parts.filter((part) => part.gap > 0).map((part) => [part.index, part.gap])).toEqual(gaps);
    // Every row stays where the whole list would put it.
    expect(drawn.parts.reduce((sum, part) => sum + part.gap, 0) + drawn.parts.length * 36 + drawn.below).toBe(10_000 * 36);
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
