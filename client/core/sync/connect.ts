import { currentReplicaDatabase, getDb, replicaFailureKind, subscribeReplicaDatabase, type ReplicaDatabase } from '../replica';
import { createConnector } from './connector';
import { failureText } from '../text';
import { markConnectAttempted } from '../replica/syncStatus';
import { setSyncError, setSyncErrorFromReplica, SYNC_FAILED } from './syncError';

// Whether the open replica should be connected: from the first connect until it closes.
// A replica opened again (a new worker after a failure) is connected again.
let wanted = false;
let following = false;

function followReopenings(): void {
  if (following) return;
  following = true;
  subscribeReplicaDatabase(() => {
    if (currentReplicaDatabase() === null) wanted = false;
    else if (wanted) connectSync().catch(() => undefined);
  });
}

/** Resolve with true once `db` is no longer the open replica's database. */
function replaced(db: ReplicaDatabase): { promise: Promise<true>; stop: () => void } {
  let unsubscribe: () => unknown = () => undefined;
  const promise = new Promise<true>((resolve) => {
    unsubscribe = subscribeReplicaDatabase(() => {
      if (currentReplicaDatabase() !== db) resolve(true);
    });
  });
  return { promise, stop: () => unsubscribe() };
}

/**
 * Connect the open replica to the sync service over the WebSocket transport; a connect
 * while connected replaces the earlier connection. Resolve when the first attempt has
 * ended, connected or not (the sync client reports and retries failures of the stream
 * itself), or when the replica is opened again meanwhile (its new database is then
 * connected in turn). When connecting throws, keep its message in the sync error store,
 * log it and throw it again.
 */
export async function connectSync(): Promise<void> {
  followReopenings();
  try {
    const db = getDb();
    wanted = true;
    const reopened = replaced(db);
    try {
      // The sync client's code loads with the replica, not with the page.
      const { SyncStreamConnectionMethod } = await import('@powersync/web');
      const connected = db.connect(createConnector(), { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
      // A database set aside meanwhile may still fail its connect: nobody waits for it then.
      connected.catch(() => undefined);
      if ((await Promise.race([connected, reopened.promise])) === true) return;
    } finally {
      reopened.stop();
    }
  } catch (error) {
    setSyncError(failureText(error, SYNC_FAILED));
    setSyncErrorFromReplica(replicaFailureKind(error) !== null);
    markConnectAttempted();
    console.error('[tavrin] sync connect failed', error);
    throw error;
  }
  setSyncError(null);
  setSyncErrorFromReplica(false);
  markConnectAttempted();
}

/**
 * Stop synchronising the open replica, keeping all it holds, and show `reason` as why it
 * is offline until the next connect. Never throws.
 */
export async function pauseSync(reason: string): Promise<void> {
  setSyncError(reason);
  try {
    await getDb().disconnect();
  } catch (error) {
    console.error('[tavrin] sync disconnect failed', error);
  }
}
