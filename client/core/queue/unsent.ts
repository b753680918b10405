import type { Bearer } from '../api';
import type { ReplicaDatabase } from '../replica';
import { dropFailedIntent } from './failed';
import { dispatchIntent } from './intents';
import { uploadData } from './upload';

/** What the unsent work is read from and sent through: the open replica. */
export type UnsentSource = Pick<ReplicaDatabase, 'getAll' | 'execute' | 'getCrudBatch'>;

// Each pass sends a batch of at most 100; a queue longer than this is not emptied at
// sign-out, and what is left is counted as unsent.
const MAX_PASSES = 10;

// The sync client's upload queue is read as its own batches are, with a plain read: its
// upload-queue statistics wait for a read transaction, which after a restart was seen to
// wait more than 15 s behind the sync client's own work.
const QUEUED_SQL = 'SELECT count(*) AS n FROM ps_crud';
export const UNSENT_SQL = 'SELECT (SELECT count(*) FROM ps_crud) + (SELECT count(*) FROM failed_intents) AS n';

const countOf = async (database: UnsentSource, sql: string) => Number((await database.getAll<{ n: number }>(sql))[0]?.n ?? 0);

/**
 * The intents the service has not taken yet: those still in the upload queue and those
 * set aside after a refusal. An intent sent but not yet confirmed by the sync service
 * is no longer counted: the service has it. Throw when the replica cannot be read.
 */
export function countUnsent(database: UnsentSource): Promise<number> {
  return countOf(database, UNSENT_SQL);
}

/**
 * Try once more to hand the unsent intents to the service, as sign-out must before it
 * clears them: each set-aside intent is sent again (and forgotten once accepted; a new
 * refusal keeps it as it was), then the queue goes through upload passes until it is
 * empty or a pass fails. Everything goes under `bearer`, the session leaving, and sending
 * stops once it has ended. Resolve with what is still unsent. Throw when the replica
 * cannot be read.
 */
export async function sendUnsent(database: UnsentSource, bearer: Bearer): Promise<number> {
  const setAside = await database.getAll<{ id: string; operation: string; payload: string }>(
    'SELECT id, operation, payload FROM failed_intents ORDER BY failed_at, id',
  );
  for (const intent of setAside) {
    if (bearer.ended.aborted) break;
    try {
      await dispatchIntent(intent.operation, JSON.parse(intent.payload), { idempotencyKey: intent.id, bearer });
      await dropFailedIntent(intent.id);
    } catch {
      // Refused again, or no network: it stays set aside and is counted.
    }
  }
  for (let pass = 0; pass < MAX_PASSES && !bearer.ended.aborted && (await countOf(database, QUEUED_SQL)) > 0; pass++) {
    try {
      await uploadData(database, bearer);
    } catch {
      // The service is out of reach or failing: what is left is counted.
      break;
    }
  }
  return countUnsent(database);
}
