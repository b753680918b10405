import { useSyncExternalStore } from 'react';
import { firstSync, type FirstSync } from './firstSync';
import { currentSyncStatus, subscribeSyncStatus, type SyncStatusView } from './status';
import { currentSyncError, subscribeSyncError } from './syncError';

/** The sync status, redrawn on every change. */
export function useSyncStatus(): SyncStatusView {
  return useSyncExternalStore(subscribeSyncStatus, currentSyncStatus);
}

/** The last connect failure's message, or null. */
export function useSyncError(): string | null {
  return useSyncExternalStore(subscribeSyncError, currentSyncError);
}

/** Where the replica's first synchronisation for this user is, redrawn on every change. */
export function useFirstSync(): FirstSync {
  return firstSync(useSyncStatus(), useSyncError());
}
