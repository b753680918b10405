import { getDb } from '../replica';

export const ENQUEUE_SQL =
  'INSERT INTO offline_queue (id, operation, payload, status, retry_count, created_at) ' +
  "VALUES (uuid(), ?, ?, 'pending', 0, datetime())";

/**
 * Queue an intent in the replica; the sync client uploads it when it can. Resolve once the
 * row is written. The name is not checked against the registry: an unknown one fails at
 * upload, where it stays visible as waiting. Throw when no replica is open.
 */
export async function enqueue(name: string, payload: Record<string, unknown>): Promise<void> {
  await getDb().execute(ENQUEUE_SQL, [name, JSON.stringify(payload)]);
}
