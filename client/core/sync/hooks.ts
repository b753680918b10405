import { useSyncExternalStore } from 'react';
import { firstSyncProgress } from './firstSync';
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

/** The first synchronisation's progress (0 to 1) while it runs, else null. */
export function useFirstSyncProgress(): number | null {
  return firstSyncProgress(useSyncStatus());
}
