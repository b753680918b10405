import type { SyncStatus } from '@powersync/web';
import { valueStore } from '../store/valueStore';

/** The fields of the sync client's status that the client reads. */
export interface SyncStatusView {
  readonly connected: boolean;
  readonly connecting: boolean;
  readonly dataFlowStatus: {
    readonly downloading: boolean;
    readonly uploading: boolean;
    readonly downloadError?: Error;
  };
  readonly lastSyncedAt?: Date;
  /** Whether a complete synchronisation ever ended for this replica; unknown while it opens. */
  readonly hasSynced?: boolean;
  /** How far the download under way is, while rows are being received. */
  readonly downloadProgress?: { readonly downloadedFraction: number } | null;
}

/** Not connected, not connecting, never synchronised: before a replica opens and after it is cleared. */
export const INITIAL_SYNC_STATUS: SyncStatusView = Object.freeze({
  connected: false,
  connecting: false,
  dataFlowStatus: Object.freeze({ downloading: false, uploading: false }),
});

const status = valueStore<SyncStatusView>(INITIAL_SYNC_STATUS);
// Whether a first connect of the open replica has ended, connected or not: after it, a sync
// client neither connected nor connecting is offline (it waits to try again), not starting.
const attempted = valueStore(false);

/** The sync status now; the initial value while no replica is open. */
export const currentSyncStatus = status.get;
/** Call `listener` after every change of the sync status; return the unsubscribe function. */
export const subscribeSyncStatus = status.subscribe;

/** Whether a connect of the open replica's sync client has ended since it opened. */
export const currentConnectAttempted = attempted.get;
/** Call `listener` after every change of `currentConnectAttempted`; return the unsubscribe function. */
export const subscribeConnectAttempted = attempted.subscribe;
export const markConnectAttempted = () => attempted.set(true);

/**
 * Follow the status of a newly opened replica's sync client. Return the function that stops it.
 * With `carryOver`, the same replica opened again in a new worker: the status so far stays
 * until the new sync client knows whether the replica was ever synchronised, so that the
 * views do not show a first synchronisation starting again meanwhile.
 */
export function followSyncStatus(
  source: {
    registerListener(listener: { statusChanged?: (value: SyncStatus) => void }): () => void;
  },
  carryOver = false,
): () => void {
  let carrying = carryOver;
  if (!carrying) {
    status.set(INITIAL_SYNC_STATUS);
    attempted.set(false);
  }
  return source.registerListener({
    statusChanged: (value) => {
      if (carrying && value.hasSynced === undefined) return;
      carrying = false;
      status.set(value);
    },
  });
}

export function resetSyncStatus(): void {
  status.set(INITIAL_SYNC_STATUS);
  attempted.set(false);
}
