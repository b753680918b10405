import { valueStore } from '../store/valueStore';

/** What the user reads for a sync failure that says nothing of its own in French. */
export const SYNC_FAILED = 'Le service de synchronisation n’a pas pu être joint';

const lastError = valueStore<string | null>(null);

/** The message of the last failed connect, until the next successful one; null when none. */
export const currentSyncError = lastError.get;
/** Call `listener` after every change of the sync error; return the unsubscribe function. */
export const subscribeSyncError = lastError.subscribe;
export const setSyncError = lastError.set;

const fromReplica = valueStore<boolean>(false);

/** Whether the last failed connect was the replica's own failure (its storage, its module). */
export const currentSyncErrorFromReplica = fromReplica.get;
export const subscribeSyncErrorFromReplica = fromReplica.subscribe;
export const setSyncErrorFromReplica = fromReplica.set;
