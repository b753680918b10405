/** What the rental and accounting endpoints share about rents as they are stored. */

const methodLabels: Record<string, string> = { VIREMENT: "Virement", PRELEVEMENT: "Prélèvement", CHEQUE: "Chèque", ESPECES: "Espèces" };

/** The French name of a payment method; "" when none is recorded, an unknown code as it is. */
export function methodLabel(method: unknown): string {
  if (typeof method !== "string") return "";
  return Object.hasOwn(methodLabels, method) ? methodLabels[method] : method;
}

/** Whole cents of a stored amount: a missing or non-numeric one counts as 0. */
export const centsOf = (amount: unknown): number => (typeof amount === "number" && Number.isFinite(amount) ? Math.round(amount) : 0);

/** Euros from whole cents, divided once so sums never drift. */
export const euros = (cents: number): number => cents / 100;

/**
 * SQL giving a stored ISO 8601 instant in UTC as "YYYY-MM-DDTHH:MM:SS.SSSZ", whatever zone it
 * was written with, so that it compares and sorts as the instant it names; NULL when the text
 * is empty or not such a date (SQLite alone would also read "now" and day numbers).
 */
export const utcInstant = (column: string): string =>
  `CASE WHEN ${column} GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN strftime('%Y-%m-%dT%H:%M:%fZ', ${column}) END`;
