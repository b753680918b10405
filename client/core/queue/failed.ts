import { ApiError } from '../api';
import { useLiveQuery, type LiveQueryState } from '../live';
import { getDb } from '../replica';
import { enqueue } from './enqueue';

/** An intent the service refused for good, as the replica keeps it. */
export interface FailedIntent {
  /** The id of the queue row it came from. */
  id: string;
  operation: string;
  /** The payload's JSON text, as it was queued. */
  payload: string;
  /** The HTTP status of the refusal. */
  status: number;
  /** The service's message. */
  message: string;
  failed_at: string;
}

// Statuses by which the service says the request itself is wrong: sending it again
// unchanged cannot succeed. Everything else (no network, 408, 429, 5xx, 401 until the
// next sign-in) may pass later and is retried by the sync client.
const REFUSED_FOR_GOOD = new Set([400, 403, 404, 409, 422]);

/** Whether a handler's failure means that the intent will never be accepted as it is. */
export function refusedForGood(failure: unknown): failure is ApiError {
  return failure instanceof ApiError && REFUSED_FOR_GOOD.has(failure.status);
}

// Once per queue row: a batch offered again after a later failure refuses it again.
export const SET_ASIDE_SQL =
  'INSERT INTO failed_intents (id, operation, payload, status, message, failed_at) ' +
  'SELECT ?, ?, ?, ?, ?, datetime() WHERE NOT EXISTS (SELECT 1 FROM failed_intents WHERE id = ?)';

/** Keep a refused intent in the replica, out of the queue's way. */
export async function setAside(
  database: { execute(sql: string, parameters?: unknown[]): Promise<unknown> },
  queueRowId: string,
  operation: string,
  payload: string,
  refusal: ApiError,
): Promise<void> {
  await database.execute(SET_ASIDE_SQL, [queueRowId, operation, payload, refusal.status, refusal.message, queueRowId]);
}

export const FAILED_INTENTS_SQL = 'SELECT id, operation, payload, status, message, failed_at FROM failed_intents ORDER BY failed_at, id';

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
