import { valueStore } from '../live/valueStore';
import { followSyncStatus, resetSyncStatus } from '../sync/status';
import type { ReplicaDatabase } from './database';
import { createPowerSyncDatabase } from './powersync';

export const NOT_OPENED = 'local database not opened — openDb must run before any read';

interface OpenReplica {
  db: ReplicaDatabase;
  stopStatus: () => void;
}

let open: OpenReplica | null = null;

// Whether the open replica was opened without a key; false while none is open.
const plain = valueStore(false);

/** Whether the open replica is unencrypted on this computer; false while none is open. */
export const currentPlainReplica = plain.get;
/** Call `listener` after every change of `currentPlainReplica`; return the unsubscribe function. */
export const subscribePlainReplica = plain.subscribe;

/** The replica file of a user: one file with a key, another without, never mixed. */
export function replicaFileName(userId: string, key: string | null): string {
  return `tavrin-${userId}${key === null ? '-plain' : ''}.db`;
}

/**
 * Create the replica of `userId`, encrypted with `key` when there is one. Return at once:
 * the database opens in the background and the first query waits for it; a failure to
 * open shows in every query. Do nothing while a replica is open.
 */
export function openDb(userId: string, key: string | null): void {
  if (open) return;
  const db = createPowerSyncDatabase({
    dbFilename: replicaFileName(userId, key),
    ...(key === null ? {} : { encryptionKey: key }),
  });
  open = { db, stopStatus: followSyncStatus(db) };
  plain.set(key === null);
}

/** Whether a replica is open (it may still be opening in the background). */
export function hasReplica(): boolean {
  return open !== null;
}

/** The open replica. Throw "local database not opened — …" when there is none. */
export function getDb(): ReplicaDatabase {
  if (!open) throw new Error(NOT_OPENED);
  return open.db;
}

/**
 * Disconnect the sync client and clear everything it keeps in the replica (synced rows,
 * queued intents, pending uploads, sync state), then close it and drop the handle. The
 * file stays, empty. The handle is dropped even when clearing fails, so that the next
 * sign-in never inherits it; the failure is raised after.
 */
export async function closeAndClear(): Promise<void> {
  if (!open) return;
  const { db, stopStatus } = open;
  try {
    await db.disconnectAndClear();
  } finally {
    stopStatus();
    open = null;
    plain.set(false);
    resetSyncStatus();
    // Closing releases the worker and its hold on the file, which a later openDb of the
    // same user needs.
    await db.close().catch(() => undefined);
  }
}

/**
 * Close the replica without clearing it: for an activation that failed after opening it,
 * so that its data stays for the user's next attempt and no one else inherits the handle.
 */
export async function closeDb(): Promise<void> {
  if (!open) return;
  const { db, stopStatus } = open;
  stopStatus();
  open = null;
  plain.set(false);
  resetSyncStatus();
  await db.close().catch(() => undefined);
}

