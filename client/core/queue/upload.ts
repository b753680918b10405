import type { CrudBatch } from '@powersync/web';
import { currentBearer, SessionEnded, type Bearer } from '../api';
import { OFFLINE_QUEUE_TABLE } from '../replica/tables';
import { refusedForGood, setAside, setAsideIds } from './failed';
import { dispatchIntent } from './intents';
import { countServerFailure, forgetServerFailures, serverFailed } from './serverFailures';

/** What an upload pass needs of the sync client's database. */
export interface UploadSource {
  getCrudBatch(limit?: number): Promise<CrudBatch | null>;
  execute(sql: string, parameters?: unknown[]): Promise<unknown>;
  getAll<T>(sql: string, parameters?: unknown[]): Promise<T[]>;
}

const BATCH_LIMIT = 100;

/**
 * The outcome of one failed delivery: the refusal to set the intent aside with, or null
 * when it must be retried (the failure then holds the batch back).
 */
function refusalToSetAside(queueRowId: string, failure: unknown): { status: number; message: string } | null {
  if (refusedForGood(failure)) return failure;
  if (!serverFailed(failure)) return null;
  const reason = countServerFailure(queueRowId, failure);
  return reason === null ? null : { status: failure.status, message: reason };
}

/**
 * Hand the oldest batch of queued writes to their intent handlers, in order, and
 * acknowledge it when each succeeded or was set aside. An intent the service refuses for
 * good (any 4xx but 401, 408, 425 and 429) or that fails on the service's side
 * SERVER_FAILURES_BEFORE_SET_ASIDE times (5xx) is set aside in the replica, with why, for
 * the user to retry or drop, so that it holds back no later one. Any other failure leaves
 * the batch unacknowledged: the sync client offers it again from its first entry, so
 * delivery is at least once; an entry set aside in an earlier offer is not sent again
 * (the user was told it was refused, and decides).
 *
 * Every intent goes under `bearer`, the session signed in when the pass began: when that
 * session ends, the pass stops where it is (SessionEnded) and the batch waits for the next
 * session of the replica's user. Without a session nothing is sent.
 */
export async function uploadData(database: UploadSource, bearer: Bearer | null = currentBearer()): Promise<void> {
  if (bearer === null) throw new SessionEnded();
  const batch = await database.getCrudBatch(BATCH_LIMIT);
  if (!batch) return;
  // Loaded with the replica already: the sync client hands the batch over.
  const { UpdateType } = await import('@powersync/web');
  const setAsideBefore = await setAsideIds(database);
  for (const entry of batch.crud) {
    if (entry.table !== OFFLINE_QUEUE_TABLE) {
      throw new Error(`refusing to upload a write to the server-owned table "${entry.table}"`);
    }
    // Queue rows are only ever inserted; updates and deletions carry no intent.
    if (entry.op !== UpdateType.PUT) continue;
    const operation: unknown = entry.opData?.operation;
    const payload: unknown = entry.opData?.payload;
    if (!operation || !payload || setAsideBefore.has(entry.id)) continue;
    try {
      await dispatchIntent(String(operation), JSON.parse(String(payload)), { idempotencyKey: entry.id, bearer });
      forgetServerFailures(entry.id);
    } catch (failure) {
      const refusal = refusalToSetAside(entry.id, failure);
      if (refusal === null) throw failure;
      await setAside(database, entry.id, String(operation), String(payload), refusal);
    }
  }
  await batch.complete();
}
