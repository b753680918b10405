const MINUTE = 60_000;

/** How long ago a timestamp was ("à l'instant", "5 min", "3 h", "12 j"); empty when unreadable. */
export function relativeAge(timestamp: string | null | undefined, now: number): string {
  if (!timestamp) return '';
  const at = Date.parse(timestamp);
  if (Number.isNaN(at)) return '';
  const minutes = Math.floor((now - at) / MINUTE);
  if (minutes < 1) return "à l'instant";
  if (minutes < 60) return `${minutes} min`;
  if (minutes < 1440) return `${Math.floor(minutes / 60)} h`;
  return `${Math.floor(minutes / 1440)} j`;
}

/** Tomorrow at 08:00 local time, as an ISO 8601 UTC timestamp with milliseconds. */
export function snoozeDeadline(now: Date): string {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 8, 0, 0, 0).toISOString();
}
