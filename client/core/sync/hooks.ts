import { useSyncExternalStore } from 'react';
import { firstSync, type FirstSync } from './firstSync';
import { currentConnectAttempted, currentSyncStatus, subscribeConnectAttempted, subscribeSyncStatus, type SyncStatusView } from '../replica/syncStatus';
import { currentSyncError, subscribeSyncError } from './syncError';

/** The sync status, redrawn on every change. */
export function useSyncStatus(): SyncStatusView {
  return useSyncExternalStore(subscribeSyncStatus, currentSyncStatus);
}

/** The last connect failure's message, or null. */
export function useSyncError(): string | null {
  return useSyncExternalStore(subscribeSyncError, currentSyncError);
}

/** Whether a connect of the open replica has ended since it opened, redrawn on every change. */
export function useConnectAttempted(): boolean {
  return useSyncExternalStore(subscribeConnectAttempted, currentConnectAttempted);
}

/** Where the replica's first synchronisation for this user is, redrawn on every change. */
export function useFirstSync(): FirstSync {
  return firstSync(useSyncStatus(), useSyncError(), useConnectAttempted());
}
