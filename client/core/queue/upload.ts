import { UpdateType, type CrudBatch } from '@powersync/web';
import { OFFLINE_QUEUE_TABLE } from '../sync/schema';
import { refusedForGood, setAside } from './failed';
import { dispatchIntent } from './intents';

/** What an upload pass needs of the sync client's database. */
export interface UploadSource {
  getCrudBatch(limit?: number): Promise<CrudBatch | null>;
  execute(sql: string, parameters?: unknown[]): Promise<unknown>;
}

const BATCH_LIMIT = 100;

/**
 * Hand the oldest batch of queued writes to their intent handlers, in order, and
 * acknowledge it when each succeeded or was set aside. An intent the service refuses for
 * good (400, 403, 404, 409, 422) is set aside in the replica for the user to retry or
 * drop, so that it holds back no later one. Any other failure leaves the batch
 * unacknowledged: the sync client offers it again from its first entry, so delivery is
 * at least once.
 */
export async function uploadData(database: UploadSource): Promise<void> {
  const batch = await database.getCrudBatch(BATCH_LIMIT);
  if (!batch) return;
  for (const entry of batch.crud) {
    if (entry.table !== OFFLINE_QUEUE_TABLE) {
      throw new Error(`refusing to upload a write to the server-owned table "${entry.table}"`);
    }
    // Queue rows are only ever inserted; updates and deletions carry no intent.
    if (entry.op !== UpdateType.PUT) continue;
    const operation: unknown = entry.opData?.operation;
    const payload: unknown = entry.opData?.payload;
    if (!operation || !payload) continue;
    try {
      await dispatchIntent(String(operation), JSON.parse(String(payload)), entry.id);
    } catch (failure) {
      if (!refusedForGood(failure)) throw failure;
      await setAside(database, entry.id, String(operation), String(payload), failure);
    }
  }
  await batch.complete();
}
