import type { ReplicaDatabase, ReplicaOptions } from './database';
import { deferredDatabase } from './deferredDatabase';

/**
 * The sync client's database for one replica file (see sdkDatabase.ts), usable at once.
 * The SDK's code, a large part of the client, is loaded with the first replica opened:
 * the login view never waits for it.
 */
export function createPowerSyncDatabase(options: ReplicaOptions): ReplicaDatabase {
  return deferredDatabase(import('./sdkDatabase').then(({ createSdkDatabase }) => createSdkDatabase(options)));
}
