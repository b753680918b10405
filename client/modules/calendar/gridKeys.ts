import { addDays, dayKey, firstOfMonth, gridDays } from './month';

/** Where the grid's keyboard focus stands: the month shown and the day that has the focus. */
export interface GridFocus {
  month: Date;
  day: Date;
}

// The same day of the month `months` months on, or that month's last day when it is shorter.
function sameDayMonthsOn(day: Date, months: number): Date {
  const lastDay = new Date(day.getFullYear(), day.getMonth() + months + 1, 0).getDate();
  return new Date(day.getFullYear(), day.getMonth() + months, Math.min(day.getDate(), lastDay));
}

// The day a key moves the focus to, or null for a key that does not move it.
function movedDay(day: Date, key: string): Date | null {
  const fromMonday = (day.getDay() + 6) % 7;
  switch (key) {
    case 'ArrowLeft':
      return addDays(day, -1);
    case 'ArrowRight':
      return addDays(day, 1);
    case 'ArrowUp':
      return addDays(day, -7);
    case 'ArrowDown':
      return addDays(day, 7);
    case 'Home':
      return addDays(day, -fromMonday);
    case 'End':
      return addDays(day, 6 - fromMonday);
    case 'PageUp':
      return sameDayMonthsOn(day, -1);
    case 'PageDown':
      return sameDayMonthsOn(day, 1);
    default:
      return null;
  }
}

/**
 * The focus after a key press in the grid, or null when the key does not move it. The
 * arrows move by a day or a week, Home and End to the week's Monday and Sunday, PageUp
 * and PageDown to the same day a month before or after (the last day of a shorter
 * month). A move that leaves the grid's 42 cells, and every PageUp and PageDown, shows
 * the month of the day reached; a move to a dimmed cell keeps the month shown.
 */
export function moveFocus(focus: GridFocus, key: string): GridFocus | null {
  const day = movedDay(focus.day, key);
  if (day === null) return null;
  const byMonth = key === 'PageUp' || key === 'PageDown';
  const inGrid = gridDays(focus.month).some((cell) => dayKey(cell) === dayKey(day));
  return { month: byMonth || !inGrid ? firstOfMonth(day) : focus.month, day };
}
