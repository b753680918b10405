import { PowerSyncDatabase } from '@powersync/web';
import { appSchema } from '../sync/schema';
import type { ReplicaDatabase, ReplicaOptions } from './database';

/**
 * The sync client's database for one replica file, in the web view's private IndexedDB
 * storage with the SDK's other storage defaults. With a key the SDK opens the file
 * through SQLite3 Multiple Ciphers and keys it right after opening.
 */
export function createPowerSyncDatabase({ dbFilename, encryptionKey }: ReplicaOptions): ReplicaDatabase {
  return new PowerSyncDatabase({
    schema: appSchema,
    database: {
      dbFilename,
      // WebKitGTK has SharedWorker, so the SDK would pick its shared mode; this page is
      // the replica's only user.
      enableMultiTabs: false,
      ...(encryptionKey === undefined ? {} : { encryptionKey }),
    },
  }) as unknown as ReplicaDatabase;
}
