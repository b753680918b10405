const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})?$/;

/** Whether year, month and day name a day of the calendar (no 30 February). */
function realDay(year: number, month: number, day: number): boolean {
  const at = new Date(Date.UTC(year, month - 1, day));
  return at.getUTCFullYear() === year && at.getUTCMonth() === month - 1 && at.getUTCDate() === day;
}

/**
 * An ISO 8601 date or date-time as an instant, NaN when it cannot be read. A date without
 * time is midnight UTC of that day; a date-time without offset is local time.
 */
export function isoInstant(text: string): number {
  const date = DATE_ONLY.exec(text);
  if (date) {
    const [year, month, day] = [Number(date[1]), Number(date[2]), Number(date[3])];
    return realDay(year, month, day) ? Date.UTC(year, month - 1, day) : Number.NaN;
  }
  const moment = DATE_TIME.exec(text);
  if (!moment) return Number.NaN;
  const [hours, minutes, seconds] = [Number(moment[4]), Number(moment[5]), Number(moment[6] ?? 0)];
  if (!realDay(Number(moment[1]), Number(moment[2]), Number(moment[3])) || hours > 23 || minutes > 59 || seconds > 59) {
    return Number.NaN;
  }
  return Date.parse(text.replace(' ', 'T'));
}

const shortDate = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric' });
const shortUtcDate = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: '2-digit', year: 'numeric', timeZone: 'UTC' });

/**
 * "05/01/2025": a date as French writes it; "—" when missing. A bare date is the day it
 * names wherever the machine is; text that is not a date is shown as it stands.
 */
export function frenchDate(value: string | null | undefined): string {
  if (value === null || value === undefined || value === '') return '—';
  const at = isoInstant(value);
  if (Number.isNaN(at)) return value;
  return (DATE_ONLY.test(value) ? shortUtcDate : shortDate).format(at);
}
