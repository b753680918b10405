import { WebPowerSyncDatabase } from '@powersync/web';
import { appSchema } from '../sync/schema';
import type { ReplicaDatabase, ReplicaOptions } from './database';

/**
 * The page size of a new replica file. The web view's storage keeps every page as one
 * IndexedDB record, and each record read or written is a request of its own: with large
 * pages a first synchronisation of tens of megabytes costs a few thousand requests
 * instead of tens of thousands.
 */
export const REPLICA_PAGE_SIZE = 65536;

interface PragmaTarget {
  get<T>(sql: string): Promise<T>;
  execute(sql: string): Promise<unknown>;
}

/**
 * Give a file that holds nothing yet the replica's page size. SQLite fixes the page size
 * with the first page written, and the storage refuses a change once the file has pages,
 * so an existing file keeps its own.
 */
export async function sizePagesOfNewFile(db: PragmaTarget): Promise<void> {
  const { page_count } = await db.get<{ page_count: number }>('PRAGMA page_count');
  if (page_count === 0) await db.execute(`PRAGMA page_size = ${REPLICA_PAGE_SIZE}`);
}

/**
 * The SDK's database, with the replica's page size set before its own tables are made:
 * its open step is the one moment between opening the file and the first write. (The SDK
 * is pinned to one version; its `PowerSyncDatabase` is this class, typed narrower.)
 */
class ReplicaPowerSyncDatabase extends WebPowerSyncDatabase {
  override async _initialize(): Promise<void> {
    await super._initialize();
    await sizePagesOfNewFile(this.database);
  }
}

/**
 * The sync client's database for one replica file, in the web view's private IndexedDB
 * storage with the SDK's other storage defaults. With a key the SDK opens the file
 * through SQLite3 Multiple Ciphers and keys it right after opening.
 */
export function createPowerSyncDatabase({ dbFilename, encryptionKey }: ReplicaOptions): ReplicaDatabase {
  return new ReplicaPowerSyncDatabase({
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
