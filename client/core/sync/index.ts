export { connectSync, pauseSync } from './connect';
export { createConnector } from './connector';
export { firstSync, type FirstSync } from './firstSync';
export { useConnectAttempted, useFirstSync, useSyncError, useSyncStatus } from './hooks';
export type { ReplicaTables } from './schema';
export { OFFLINE_QUEUE_TABLE, SERVER_OWNED_TABLES } from './tables';
export { INITIAL_SYNC_STATUS, currentSyncStatus, subscribeSyncStatus, type SyncStatusView } from './status';
export { currentSyncError, currentSyncErrorFromReplica, subscribeSyncError, subscribeSyncErrorFromReplica, SYNC_FAILED } from './syncError';
