import { getDb } from '../replica';
import { createConnector } from './connector';
import { failureText } from '../text';
import { markConnectAttempted } from './status';
import { setSyncError, SYNC_FAILED } from './syncError';

/**
 * Connect the open replica to the sync service over the WebSocket transport; a connect
 * while connected replaces the earlier connection. Resolve when the first attempt has
 * ended, connected or not (the sync client reports and retries failures of the stream
 * itself). When connecting throws, keep its message in the sync error store, log it and
 * throw it again.
 */
export async function connectSync(): Promise<void> {
  try {
    const db = getDb();
    // The sync client's code loads with the replica, not with the page.
    const { SyncStreamConnectionMethod } = await import('@powersync/web');
    await db.connect(createConnector(), { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
  } catch (error) {
    setSyncError(failureText(error, SYNC_FAILED));
    markConnectAttempted();
    console.error('[tavrin] sync connect failed', error);
    throw error;
  }
  setSyncError(null);
  markConnectAttempted();
}

/**
 * Stop synchronising the open replica, keeping all it holds, and show `reason` as why it
 * is offline until the next connect. Never throws.
 */
export async function pauseSync(reason: string): Promise<void> {
  setSyncError(reason);
  try {
    await getDb().disconnect();
  } catch (error) {
    console.error('[tavrin] sync disconnect failed', error);
  }
}
