import { ApiError } from '../api';
import { useLiveQuery, type LiveQueryState } from '../live';
import { getDb, type SetAsideIntent } from '../replica';
import { cutServiceText, SERVICE_TEXT_LIMIT } from '../text';
import { enqueue } from './enqueue';

/** An intent the service refused for good, as the replica keeps it. */
export type FailedIntent = SetAsideIntent;

// The 4xx statuses that say "not now" rather than "not this": a request timed out (408),
// sent too early (425), too many at once (429), or a session to renew (401, which the
// next sign-in settles). Every other 4xx says the request itself is wrong: sending it
// again unchanged cannot succeed.
const REFUSED_FOR_NOW = new Set([401, 408, 425, 429]);

/**
 * Whether a handler's failure means that the intent will never be accepted as it is:
 * a 4xx answer other than those that pass with time. No network and 5xx are retried.
 */
export function refusedForGood(failure: unknown): failure is ApiError {
  return failure instanceof ApiError && failure.status >= 400 && failure.status <= 499 && !REFUSED_FOR_NOW.has(failure.status);
}

// Once per queue row: a batch offered again after a later failure refuses it again.
export const SET_ASIDE_SQL =
  'INSERT INTO failed_intents (id, operation, payload, status, message, failed_at) ' +
  'SELECT ?, ?, ?, ?, ?, datetime() WHERE NOT EXISTS (SELECT 1 FROM failed_intents WHERE id = ?)';

/**
 * Keep a refused intent in the replica, out of the queue's way, with the status of the
 * refusal and why (cut when long: the status bar draws it at every redraw).
 */
export async function setAside(
  database: { execute(sql: string, parameters?: unknown[]): Promise<unknown> },
  queueRowId: string,
  operation: string,
  payload: string,
  refusal: { status: number; message: string },
): Promise<void> {
  await database.execute(SET_ASIDE_SQL, [queueRowId, operation, payload, refusal.status, cutServiceText(refusal.message), queueRowId]);
}

/** The queue row ids of the intents set aside. */
export async function setAsideIds(database: { getAll<T>(sql: string, parameters?: unknown[]): Promise<T[]> }): Promise<Set<string>> {
  const rows = await database.getAll<{ id: string }>('SELECT id FROM failed_intents');
  return new Set(rows.map((row) => row.id));
}

// Rows set aside before messages were cut may hold megabytes: only what is shown is read.
export const FAILED_INTENTS_SQL =
  `SELECT id, operation, payload, status, substr(message, 1, ${SERVICE_TEXT_LIMIT + 1}) AS message, failed_at ` +
  'FROM failed_intents ORDER BY failed_at, id';

/** The intents set aside, oldest first, for as long as the view is shown. */
export function useFailedIntents(): LiveQueryState<FailedIntent> {
  return useLiveQuery<FailedIntent>(FAILED_INTENTS_SQL);
}

/**
 * Queue a set-aside intent again, as it was, then forget the refusal. Queued first: a
 * failure in between leaves it listed twice rather than lost. Throw when no replica is open.
 */
export async function retryFailedIntent(intent: Pick<FailedIntent, 'id' | 'operation' | 'payload'>): Promise<void> {
  await enqueue(intent.operation, JSON.parse(intent.payload) as Record<string, unknown>);
  await dropFailedIntent(intent.id);
}

/** Give a set-aside intent up for good. Throw when no replica is open. */
export async function dropFailedIntent(id: string): Promise<void> {
  await getDb().execute('DELETE FROM failed_intents WHERE id = ?', [id]);
}
