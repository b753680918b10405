/** Calendar months and local dates in an organisation's time zone. */
export interface Month { year: number; month: number } // month 1–12

export interface LocalDate extends Month { day: number }

/** "YYYY-MM" with a month 01–12; anything else is null. */
export function parseMonth(text: unknown): Month | null {
  if (typeof text !== "string") return null;
  const m = /^(\d{4})-(0[1-9]|1[0-2])$/.exec(text);
  return m ? { year: Number(m[1]), month: Number(m[2]) } : null;
}

const pad = (n: number, width: number) => String(n).padStart(width, "0");

export const monthKey = (m: Month): string => `${pad(m.year, 4)}-${pad(m.month, 2)}`;

export const dateKey = (d: LocalDate): string => `${monthKey(d)}-${pad(d.day, 2)}`;

export function addMonths(m: Month, count: number): Month {
  const index = m.year * 12 + (m.month - 1) + count;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

/** Milliseconds of a UTC wall time; unlike Date.UTC, years 0–99 stay themselves. */
function utcMs(year: number, month: number, day: number, hour = 0, minute = 0, second = 0): number {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(hour, minute, second, 0);
  return d.getTime();
}

export const daysInMonth = (m: Month): number => new Date(utcMs(m.year, m.month + 1, 0)).getUTCDate();

const formatters = new Map<string, Intl.DateTimeFormat>();

/** Throws RangeError for a zone the runtime does not know. */
function formatter(zone: string): Intl.DateTimeFormat {
  let f = formatters.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat("en-US", {
      timeZone: zone, hourCycle: "h23", era: "short",
      year: "numeric", month: "numeric", day: "numeric", hour: "numeric", minute: "numeric", second: "numeric",
    });
    formatters.set(zone, f);
  }
  return f;
}

function wallTime(instant: number, zone: string) {
  const parts: Record<string, string> = {};
  for (const p of formatter(zone).formatToParts(new Date(instant))) parts[p.type] = p.value;
  const year = parts.era === "BC" || parts.era === "B" ? 1 - Number(parts.year) : Number(parts.year);
  return { year, month: Number(parts.month), day: Number(parts.day), hour: Number(parts.hour), minute: Number(parts.minute), second: Number(parts.second) };
}

/** The calendar date of an instant in the zone. */
export function localDate(instant: number, zone: string): LocalDate {
  const { year, month, day } = wallTime(instant, zone);
  return { year, month, day };
}

/** How far the zone's wall clock is ahead of UTC at that instant, in milliseconds. */
function offset(instant: number, zone: string): number {
  const w = wallTime(instant, zone);
  return utcMs(w.year, w.month, w.day, w.hour, w.minute, w.second) - Math.floor(instant / 1000) * 1000;
}

/** The instant at which the month begins (midnight of its first day) in the zone. */
export function monthStart(m: Month, zone: string): number {
  const wall = utcMs(m.year, m.month, 1);
  const first = wall - offset(wall, zone);
  return wall - offset(first, zone);
}
