/** RFC 3339 in UTC with "Z" and trailing zeros of the fraction dropped, as the identity server writes it. */
export function rfc3339(date: Date): string {
  return date.toISOString().replace(/\.?0+Z$/, "Z");
}

export const nowIso = (): string => new Date().toISOString();

export const addSeconds = (date: Date, seconds: number): Date => new Date(date.getTime() + seconds * 1000);

/** ISO 8601 date-time with an explicit zone; a bare date or a local time would be ambiguous. */
export function parseInstant(text: unknown): Date | null {
  if (typeof text !== "string") return null;
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})$/.test(text)) return null;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}
