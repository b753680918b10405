import type { SyncStatusView } from './status';

/**
 * How far the first synchronisation of this replica is (0 to 1), or null when it is not
 * running: the replica has been complete once already, or nothing is coming (offline,
 * or its state not read yet).
 */
export function firstSyncProgress(status: SyncStatusView): number | null {
  if (status.hasSynced !== false || status.lastSyncedAt !== undefined) return null;
  if (!status.connected && !status.connecting) return null;
  return Math.min(1, Math.max(0, status.downloadProgress?.downloadedFraction ?? 0));
}
