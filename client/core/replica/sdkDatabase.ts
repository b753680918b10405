import { WebPowerSyncDatabase, type Schema, type WebPowerSyncDatabaseOptions } from '@powersync/web';
import { prepareSearchIndexes } from './searchIndex';
import { appSchema } from './schema';
import { skipUnreadableRows } from './unreadableRows';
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
 * Set the replica's connection up before the SDK writes to it:
 * - a file that holds nothing yet gets the replica's page size (SQLite fixes it with the
 *   first page written, and the storage refuses a change once the file has pages, so an
 *   existing file keeps its own);
 * - the connection keeps its lock from the first transaction to its close. This page is
 *   the file's only user, and without the lock taken and given back at every transaction
 *   a statement costs no storage round trip for the lock and none to learn whether
 *   another connection changed the file;
 * - the rollback journal stays in memory. The storage makes every transaction atomic on
 *   its own (a transaction's pages become the file's only when it commits, and pages of
 *   one cut off by a crash are dropped at the next open), so a journal on the storage
 *   would only double the writes, as it would once the lock is kept.
 */
export async function prepareReplicaConnection(db: PragmaTarget): Promise<void> {
  const { page_count } = await db.get<{ page_count: number }>('PRAGMA page_count');
  if (page_count === 0) await db.execute(`PRAGMA page_size = ${REPLICA_PAGE_SIZE}`);
  await db.execute('PRAGMA locking_mode = EXCLUSIVE');
  await db.execute('PRAGMA journal_mode = MEMORY');
}

/**
 * The SDK's database, with the replica's connection set up before its own tables are
 * made: its open step is the one moment between opening the file and the first write.
 * (The SDK is pinned to one version; its `PowerSyncDatabase` is this class, typed
 * narrower.)
 */
class ReplicaPowerSyncDatabase extends WebPowerSyncDatabase {
  constructor(
    options: WebPowerSyncDatabaseOptions,
    private readonly started: { worker: Worker | null },
  ) {
    super(options);
  }

  override async _initialize(): Promise<void> {
    await super._initialize();
    await prepareReplicaConnection(this.database);
  }

  /**
   * Once the SDK has made its tables, and before it writes a synced row: the guard that
   * leaves out rows whose data is not JSON, then the palette's search indexes and their
   * triggers. Without the indexes the palette still finds modules and what the views have
   * listed; the replica itself is not affected.
   */
  override async updateSchema(schema: Schema): Promise<void> {
    await super.updateSchema(schema);
    await skipUnreadableRows(this.database);
    await prepareSearchIndexes(this.database).catch((error: unknown) => console.error('[tavrin] search index unavailable:', error));
  }

  endWorker(): void {
    this.started.worker?.terminate();
    this.started.worker = null;
  }
}

/**
 * The sync client's database for one replica file, in the web view's private IndexedDB
 * storage with the SDK's other storage defaults. With a key the SDK opens the file
 * through SQLite3 Multiple Ciphers and keys it right after opening; without one the same
 * build opens the file as plain SQLite (the build has one module for both: see
 * vite.config.ts).
 */
export function createSdkDatabase({ dbFilename, encryptionKey }: ReplicaOptions): ReplicaDatabase {
  // The SDK asks for its worker while the database is being constructed.
  const started: { worker: Worker | null } = { worker: null };
  const options: WebPowerSyncDatabaseOptions = {
    schema: appSchema,
    database: {
      dbFilename,
      // WebKitGTK has SharedWorker, so the SDK would pick its shared mode; this page is
      // the replica's only user.
      enableMultiTabs: false,
      // The SDK's own worker, started here so that the replica can end it.
      worker: () => {
        started.worker = new Worker(new URL('../../node_modules/@powersync/web/lib/worker/worker.js', import.meta.url), {
          type: 'module',
          name: `powersync-${dbFilename}`,
        });
        return started.worker;
      },
      ...(encryptionKey === undefined ? {} : { encryptionKey }),
    },
  };
  return new ReplicaPowerSyncDatabase(options, started) as unknown as ReplicaDatabase;
}
