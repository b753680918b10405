/** The month key of a local date: "2025-03". */
export function monthKey(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${String(date.getMonth() + 1).padStart(2, '0')}`;
}

/** The journal's 12 months, from the month of `today` (local time) backwards. */
export function monthChoices(today: Date): string[] {
  // The Date constructor carries a month below January into the year before.
  return Array.from({ length: 12 }, (_, back) => monthKey(new Date(today.getFullYear(), today.getMonth() - back, 1)));
}
