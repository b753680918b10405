import { describe, expect, it } from 'vitest';
import { moveFocus } from './gridKeys';
import { dayKey } from './month';

// The days are local ones; Paris changes to summer time on 31 March 2024.
process.env.TZ = 'Europe/Paris';

const local = (year: number, month: number, day: number) => new Date(year, month - 1, day);
const march = local(2024, 3, 1);

describe('keyboard moves in the month grid', () => {
  it.each([
    // March 2024's grid runs from Monday 26 February to Sunday 7 April.
    ['ArrowRight', local(2024, 3, 15), '2024-03', '2024-03-16'],
    ['ArrowLeft across the month start, onto a dimmed cell', local(2024, 3, 1), '2024-03', '2024-02-29'],
    ['ArrowDown across summer time', local(2024, 3, 28), '2024-03', '2024-04-04'],
    ['ArrowUp from the first row leaves the grid: February is shown', local(2024, 2, 27), '2024-02', '2024-02-20'],
    ['ArrowDown from the last row leaves the grid: April is shown', local(2024, 4, 3), '2024-04', '2024-04-10'],
    ['ArrowRight from the last cell', local(2024, 4, 7), '2024-04', '2024-04-08'],
    ['Home goes to the Monday', local(2024, 3, 14), '2024-03', '2024-03-11'],
    ['End goes to the Sunday', local(2024, 3, 14), '2024-03', '2024-03-17'],
    ['Home on a Monday stays', local(2024, 3, 11), '2024-03', '2024-03-11'],
    ['PageDown to the same day of the next month', local(2024, 3, 15), '2024-04', '2024-04-15'],
    ['PageDown onto a shorter month: its last day', local(2024, 3, 31), '2024-04', '2024-04-30'],
    ['PageUp onto a leap February', local(2024, 3, 30), '2024-02', '2024-02-29'],
    ['PageUp from a dimmed cell: the month before that day’s', local(2024, 4, 2), '2024-03', '2024-03-02'],
  ])('%s', (key, day, month, reached) => {
    const moved = moveFocus({ month: march, day }, key.split(' ')[0]!);
    expect(moved && [dayKey(moved.month).slice(0, 7), dayKey(moved.day)]).toEqual([month, reached]);
  });

  it('crosses the year end both ways', () => {
    expect(moveFocus({ month: local(2024, 12, 1), day: local(2024, 12, 31) }, 'PageDown')?.day).toEqual(local(2025, 1, 31));
    expect(moveFocus({ month: local(2025, 1, 1), day: local(2025, 1, 1) }, 'ArrowUp')?.month).toEqual(local(2024, 12, 1));
  });

  it.each(['Enter', ' ', 'Tab', 'a'])('leaves the focus alone on %j', (key) => {
    expect(moveFocus({ month: march, day: local(2024, 3, 15) }, key)).toBeNull();
  });
});
