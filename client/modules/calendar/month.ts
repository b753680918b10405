/**
 * Month arithmetic on the local calendar. Days are moved by day-of-month arithmetic (the
 * Date constructor normalises across month and year ends), never by adding 24 hours, so a
 * daylight-saving change never skips or repeats a day.
 */

/** Local midnight of the first day of the month holding `date`. */
export const firstOfMonth = (date: Date): Date => new Date(date.getFullYear(), date.getMonth(), 1);

/** Local midnight of `day` moved by `days` calendar days. */
export const addDays = (day: Date, days: number): Date => new Date(day.getFullYear(), day.getMonth(), day.getDate() + days);

/** The first of the month `months` months after the one of `month` (January − 1 is December). */
export const addMonths = (month: Date, months: number): Date => new Date(month.getFullYear(), month.getMonth() + months, 1);

/** Number of cells of the grid: six weeks. */
export const GRID_CELLS = 42;

/** The Monday on or before a month's first day: the grid's first cell. */
const gridStart = (first: Date): Date => addDays(first, -((first.getDay() + 6) % 7));

const pad = (n: number, width: number) => String(n).padStart(width, '0');

/** The local calendar date of an instant as "YYYY-MM-DD". */
export const dayKey = (instant: Date): string =>
  `${pad(instant.getFullYear(), 4)}-${pad(instant.getMonth() + 1, 2)}-${pad(instant.getDate(), 2)}`;

/** Local midnight of the day a key names. */
export function dayOfKey(key: string): Date {
  const [year = NaN, month = NaN, day = NaN] = key.split('-').map(Number);
  return new Date(year, month - 1, day);
}


/**
 * The bounds asked for a month: from 7 days before its first to the later of 7 days after
 * the first of the next month and the end of the grid's last day, so every cell drawn has
 * its entries (a grid can run up to 14 days into the next month).
 */
export function fetchWindow(month: Date): { start: Date; end: Date } {
  const first = firstOfMonth(month);
  const afterNext = addDays(addMonths(first, 1), 7);
  const afterGrid = addDays(gridStart(first), GRID_CELLS);
  return { start: addDays(first, -7), end: afterGrid > afterNext ? afterGrid : afterNext };
}

/** The events call for a month, its bounds as UTC with milliseconds and their colons encoded. */
export function eventsPath(month: Date): string {
  const { start, end } = fetchWindow(month);
  const bound = (d: Date) => encodeURIComponent(d.toISOString());
  return `/api/v1/events?type=CALENDAR_EVENT_CREATED&start=${bound(start)}&end=${bound(end)}`;
}


/** The 42 days of a month's grid, weeks starting on Monday, from the Monday on or before its first. */
export function gridDays(month: Date): Date[] {
  const start = gridStart(firstOfMonth(month));
  return Array.from({ length: GRID_CELLS }, (_, i) => addDays(start, i));
}
