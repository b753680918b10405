// The replica's storage as the sync client's worker opens it (vite.config.ts puts this
// module in the place of the SDK's IndexedDB storage): the same storage on the same
// IndexedDB records, so that every replica file written before opens as it did, with the
// page copies it has yet to hand to IndexedDB bounded.
//
// The storage tells SQLite at once that a page is written and keeps a copy of it, queued
// until IndexedDB has taken the pages before it. A transaction of a few pages does not
// notice; the one that applies a large first synchronisation writes hundreds of
// megabytes in a row, and all of them waited in the worker's memory at once. Here a
// write that finds BACKLOG_LIMIT_BYTES written since the last wait waits until IndexedDB
// has taken them. What makes the file's transactions atomic is unchanged: a
// transaction's pages become the file's at its commit only, and the pages of one cut off
// are dropped at the next open.

// @ts-expect-error The storage's module ships without types.
import { IDBBatchAtomicVFS as QueuedPageStorage } from '../../node_modules/@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';

/** Bytes of pages written before a write waits for IndexedDB to take them. */
export const BACKLOG_LIMIT_BYTES = 16 * 2 ** 20;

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
    // The storage serves a read after every request queued before it: once it is
    // answered, IndexedDB has taken every page written so far. What it reads is not used.
    await super.jRead(fileId, new Uint8Array(1), 0);
    return result;
  }
}
