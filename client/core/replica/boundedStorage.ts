// The replica's storage as the sync client's worker opens it (vite.config.ts puts this
// module in the place of the SDK's IndexedDB storage): the same storage on the same
// IndexedDB records, so that every replica file written before opens as it did, with two
// changes to how it hands its requests to IndexedDB.
//
// - Its requests go out as soon as they are made. The storage sends one request of a
//   transaction only once the one before it has been answered, so that a commit of a few
//   pages costs a round trip to the web view's storage process per page written and per
//   old page version removed; and it reads the transaction's durability back from
//   IndexedDB to decide whether a request may join the transaction under way, which a
//   web view that does not report it answers with a transaction per request. Here the
//   requests of a SQLite transaction are queued on the IndexedDB transaction under way
//   at once and in order (IndexedDB runs a transaction's requests in the order they
//   were made); a transaction that can no longer take requests is replaced by a new
//   one once it has completed, as before.
// - The page copies it has yet to hand over are bounded. The storage tells SQLite at
//   once that a page is written and keeps a copy until IndexedDB takes it: the
//   transaction that applies a large first synchronisation writes hundreds of megabytes
//   in a row, and all of them waited in the worker's memory at once. Here a write that
//   finds BACKLOG_LIMIT_BYTES written since the last wait waits until IndexedDB has
//   taken them.
// What makes the file's transactions atomic is unchanged: a transaction's pages become
// the file's at its commit only (its last IndexedDB transaction, with the durability the
// file asks for), and the pages of one cut off are dropped at the next open.

import {
  IDBBatchAtomicVFS as QueuedPageStorage,
  IDBContext,
  // @ts-expect-error The storage's module ships without types.
} from '../../node_modules/@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';

/** Bytes of pages written before a write waits for IndexedDB to take them. */
export const BACKLOG_LIMIT_BYTES = 16 * 2 ** 20;

type Stores = Record<string, IDBObjectStore>;
type Work = (stores: Stores) => unknown;

interface ContextClass {
  create(name: string): Promise<object>;
  prototype: {
    close(): void;
    q(work: Work, mode?: 'ro' | 'rw', options?: IDBTransactionOptions): Promise<unknown>;
    sync(durable: boolean): Promise<void>;
    reset(): void;
  };
}

/** One storage file's IndexedDB connection and the transaction its requests go to. */
interface Lane {
  database: IDBDatabase;
  chain: Promise<unknown> | null;
  tx: IDBTransaction | null;
  mode: IDBTransactionMode;
  durability: IDBTransactionDurability;
  complete: Promise<void>;
}

// A request that found its transaction unable to take it, to be made again on a new one.
const RETRYABLE = new Set(['TransactionInactiveError', 'InvalidStateError']);

const Context = IDBContext as ContextClass;
const original = { create: Context.create.bind(Context), close: Context.prototype.close };
const lanes = new WeakMap<object, Lane>();

function request<T>(started: IDBRequest<T>): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    started.onsuccess = () => resolve(started.result);
    started.onerror = () => reject(started.error ?? new Error('storage request failed'));
  });
}

// The file's own connection, opened after the storage's (which has made or upgraded its stores).
function openLane(name: string): Promise<Lane> {
  return request(indexedDB.open(name)).then((database) => ({
    database,
    chain: null,
    tx: null,
    mode: 'readonly' as IDBTransactionMode,
    durability: 'default' as IDBTransactionDurability,
    complete: Promise.resolve(),
  }));
}

function laneOf(context: object): Lane {
  const lane = lanes.get(context);
  if (!lane) throw new Error('replica storage used before it was opened');
  return lane;
}

// A store whose requests answer as promises, and whose failed request ends its transaction
// (a transaction with a failed write must not commit). Cursors stay requests.
function storeOf(store: IDBObjectStore): IDBObjectStore {
  return new Proxy(store, {
    get(target, property, receiver) {
      const value: unknown = Reflect.get(target, property, receiver);
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        const made: unknown = Reflect.apply(value as (...a: unknown[]) => unknown, target, args);
        if (!(made instanceof IDBRequest) || String(property).endsWith('Cursor')) return made;
        made.addEventListener('error', () => made.transaction?.abort(), { once: true });
        return request(made);
      };
    },
  });
}

function begin(lane: Lane, mode: IDBTransactionMode, durability: IDBTransactionDurability): IDBTransaction {
  const tx = lane.database.transaction([...lane.database.objectStoreNames], mode, { durability });
  const ended = () => {
    if (lane.tx === tx) lane.tx = null;
  };
  lane.tx = tx;
  lane.mode = mode;
  lane.durability = durability;
  lane.complete = new Promise<void>((resolve, reject) => {
    tx.addEventListener('complete', () => {
      ended();
      resolve();
    });
    tx.addEventListener('abort', () => {
      ended();
      reject(new Error('transaction aborted'));
    });
  });
  // Whoever waits for it next hears of an abort; nobody else must.
  lane.complete.catch(() => undefined);
  return tx;
}

async function run(lane: Lane, work: Work, mode: IDBTransactionMode, durability: IDBTransactionDurability): Promise<unknown> {
  for (let attempt = 0; ; attempt++) {
    const current = lane.tx;
    const joins = current !== null && (lane.mode === 'readwrite' || mode === 'readonly') && lane.durability === durability;
    // One transaction at a time: a new one begins once the one before has completed.
    const tx = joins ? current : await lane.complete.then(() => begin(lane, mode, durability));
    const stores: Stores = Object.fromEntries([...tx.objectStoreNames].map((name) => [name, storeOf(tx.objectStore(name))]));
    try {
      return await work(stores);
    } catch (error) {
      if (attempt > 0 || !RETRYABLE.has(String((error as { name?: unknown } | null)?.name))) throw error;
      if (lane.tx === tx) lane.tx = null;
    }
  }
}

Context.create = async (name: string) => {
  const context = await original.create(name);
  lanes.set(context, await openLane(name));
  return context;
};

Context.prototype.close = function close(this: object) {
  lanes.get(this)?.database.close();
  original.close.call(this);
};

// In order, each once the one before has run; after a failure none until sync or reset.
Context.prototype.q = function q(this: object, work: Work, mode: 'ro' | 'rw' = 'ro', options: IDBTransactionOptions = {}) {
  const lane = laneOf(this);
  const txMode: IDBTransactionMode = mode === 'ro' ? 'readonly' : 'readwrite';
  const durability = options.durability ?? 'default';
  const step = (lane.chain ?? Promise.resolve()).then(() => run(lane, work, txMode, durability));
  lane.chain = step;
  return step;
};

// Every request made; with `durable`, the last transaction committed too.
Context.prototype.sync = async function sync(this: object, durable: boolean) {
  const lane = laneOf(this);
  if (lane.chain === null) return;
  await lane.chain;
  if (durable) await lane.complete;
  clear(lane);
};

// What the storage's own reset does: the next request begins anew.
function clear(lane: Lane): void {
  lane.chain = null;
  lane.tx = null;
  lane.complete = Promise.resolve();
}

Context.prototype.reset = function reset(this: object) {
  clear(laneOf(this));
};

interface StorageMethods {
  jWrite(fileId: number, data: Uint8Array, offset: number): number | Promise<number>;
  jRead(fileId: number, data: Uint8Array, offset: number): Promise<number>;
  isReady(): Promise<void>;
}

const Storage = QueuedPageStorage as new (name: string, module: unknown, options?: unknown) => StorageMethods;

export class IDBBatchAtomicVFS extends Storage {
  static async create(name: string, module: unknown, options?: unknown): Promise<IDBBatchAtomicVFS> {
    const vfs = new IDBBatchAtomicVFS(name, module, options);
    await vfs.isReady();
    return vfs;
  }

  #written = 0;

  // Asynchronous: the storage's module tells a method that may wait by its kind.
  override async jWrite(fileId: number, data: Uint8Array, offset: number): Promise<number> {
    const result = await super.jWrite(fileId, data, offset);
    this.#written += data.byteLength;
    if (this.#written < BACKLOG_LIMIT_BYTES) return result;
    this.#written = 0;
    // A read is served after every request made before it: once it is answered,
    // IndexedDB has taken every page written so far. What it reads is not used.
    await super.jRead(fileId, new Uint8Array(1), 0);
    return result;
  }
}
