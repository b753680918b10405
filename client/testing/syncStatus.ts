import { INITIAL_SYNC_STATUS } from '../core/sync';
import { followSyncStatus } from '../core/replica/syncStatus';

/** Put the sync status of a replica complete once and connected: its empty lists are truly empty. */
export function replicaSyncedOnce(): void {
  followSyncStatus({
    registerListener: ({ statusChanged }) => {
      statusChanged?.({ ...INITIAL_SYNC_STATUS, connected: true, hasSynced: true } as never);
      return () => undefined;
    },
  });
}
