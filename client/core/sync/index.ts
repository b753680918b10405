export { connectSync, pauseSync } from './connect';
export { createConnector } from './connector';
export { firstSync, type FirstSync } from './firstSync';
export { useConnectAttempted, useFirstSync, useSyncError, useSyncStatus } from './hooks';
export { INITIAL_SYNC_STATUS, currentSyncStatus, subscribeSyncStatus, type SyncStatusView } from '../replica/syncStatus';
export { currentSyncError, currentSyncErrorFromReplica, subscribeSyncError, subscribeSyncErrorFromReplica, SYNC_FAILED } from './syncError';
