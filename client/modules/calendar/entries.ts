import { dayKey } from './month';

/** One entry of the calendar, read from a CALENDAR_EVENT_CREATED event. */
export interface CalendarEntry {
  id: string;
  title: string;
  start: Date;
  /** CSS colour, or null for the accent colour. */
  color: string | null;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Most chips a day cell shows; the rest are counted on a "+N" line. */
export const CHIPS_SHOWN = 3;

function readEntry(event: unknown): CalendarEntry | null {
  if (typeof event !== 'object' || event === null) return null;
  const record = event as Record<string, unknown>;
  const payload = typeof record.payload === 'object' && record.payload !== null ? (record.payload as Record<string, unknown>) : {};
  const start = new Date(text(payload.start) !== '' ? text(payload.start) : text(record.occurred_at));
  // An entry with no readable start has no day to be drawn on.
  if (Number.isNaN(start.getTime())) return null;
  const color = text(payload.color);
  return {
    id: text(record.id),
    title: text(payload.title) !== '' ? text(payload.title) : 'Sans titre',
    start,
    color: color !== '' ? color : null,
  };
}

/** The entries of an events answer, by start; equal starts keep the service's order. */
export function readEntries(answer: unknown): CalendarEntry[] {
  if (!Array.isArray(answer)) throw new Error('Réponse inattendue du service : une liste d’évènements est attendue');
  // Array.prototype.sort is stable.
  return answer
    .map(readEntry)
    .filter((entry): entry is CalendarEntry => entry !== null)
    .sort((a, b) => a.start.getTime() - b.start.getTime());
}

/** Entries grouped by the day key of their start, each day in start order. */
export function entriesByDay(entries: readonly CalendarEntry[]): Map<string, CalendarEntry[]> {
  const days = new Map<string, CalendarEntry[]>();
  for (const entry of entries) {
    const key = dayKey(entry.start);
    const list = days.get(key);
    if (list) list.push(entry);
    else days.set(key, [entry]);
  }
  return days;
}

/** What a day cell shows: its first chips and how many more there are. */
export function dayChips(entries: readonly CalendarEntry[]): { shown: CalendarEntry[]; more: number } {
  return { shown: entries.slice(0, CHIPS_SHOWN), more: Math.max(0, entries.length - CHIPS_SHOWN) };
}
