/**
 * What the API received, for the end-to-end scenarios to check who sent a write: method,
 * path and the account whose token came with it (null when the token was refused). Kept in
 * memory, the latest entries only; reads are not kept.
 */
export interface Received { method: string; path: string; email: string | null; status: number }

const kept = 2000;
const entries: Received[] = [];

export function receive(entry: Received): void {
  entries.push(entry);
  if (entries.length > kept) entries.splice(0, entries.length - kept);
}

/** The writes received whose path begins with `prefix`, oldest first. */
export const receivedUnder = (prefix: string): Received[] => entries.filter((e) => e.path.startsWith(prefix));

export function forgetReceived(): void {
  entries.length = 0;
}
