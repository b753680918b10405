import type { SyncStatusView } from '../replica/syncStatus';

/**
 * Where the replica's first complete synchronisation for this user is:
 * - done: it ended once; an empty list is truly empty;
 * - starting: no connect has ended yet (the replica opens, the first connect is on its way);
 * - running: connected or connecting; `progress` is how far the download is (0 to 1), at 1
 *   while the rows received are written into the replica;
 * - offline: nothing comes; the sync service could not be reached (the client waits to try again).
 */
export type FirstSync = { kind: 'done' } | { kind: 'starting' } | { kind: 'running'; progress: number } | { kind: 'offline' };

/**
 * The first synchronisation's state from the sync status, the last connect failure and
 * whether a connect has ended since the replica opened.
 */
export function firstSync(status: SyncStatusView, syncError: string | null, connectAttempted: boolean): FirstSync {
  if (status.hasSynced === true || status.lastSyncedAt !== undefined) return { kind: 'done' };
  // A failed stream keeps its error while the client tries again: offline until it connects.
  if (!status.connected && (syncError !== null || status.dataFlowStatus.downloadError !== undefined)) return { kind: 'offline' };
  if (!status.connected && !status.connecting) return { kind: connectAttempted ? 'offline' : 'starting' };
  return { kind: 'running', progress: Math.min(1, Math.max(0, status.downloadProgress?.downloadedFraction ?? 0)) };
}
