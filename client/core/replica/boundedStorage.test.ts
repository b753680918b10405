// @vitest-environment node
import 'fake-indexeddb/auto';
import { afterEach, describe, expect, it, vi } from 'vitest';
// @ts-expect-error The storage's module ships without types.
import { IDBContext } from '../../node_modules/@journeyapps/wa-sqlite/src/examples/IDBBatchAtomicVFS.js';
import './boundedStorage';

interface Context {
  q(work: (stores: Record<string, IDBObjectStore>) => unknown, mode?: 'ro' | 'rw', options?: IDBTransactionOptions): Promise<unknown>;
  sync(durable: boolean): Promise<void>;
  reset(): void;
  close(): void;
}

let names = 0;
const opened: Context[] = [];
async function open(): Promise<{ context: Context; name: string }> {
  const name = `storage-${++names}`;
  const context = (await (IDBContext as { create(name: string): Promise<Context> }).create(name)) as Context;
  opened.push(context);
  return { context, name };
}
afterEach(() => {
  for (const context of opened.splice(0)) context.close();
});

const block = (offset: number) => ({ path: '/f', offset: -offset, version: -1, data: new Uint8Array(8).fill(offset) });
const microtasks = async () => {
  for (let i = 0; i < 50; i++) await Promise.resolve();
};

// What another connection reads of the file's blocks once its own transaction can begin.
async function blocksOnDisk(name: string): Promise<number[]> {
  const database = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(name);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  try {
    const all = await new Promise<{ offset: number }[]>((resolve, reject) => {
      const request = database.transaction('blocks').objectStore('blocks').getAll();
      request.onsuccess = () => resolve(request.result as { offset: number }[]);
      request.onerror = () => reject(request.error);
    });
    return all.map((b) => -b.offset).sort((a, b) => a - b);
  } finally {
    database.close();
  }
}

describe('the replica storage’s requests', () => {
  it('go out at once, in one transaction, and are on disk when a durable sync resolves', async () => {
    const { context, name } = await open();
    const put = vi.spyOn(IDBObjectStore.prototype, 'put');
    const begun = vi.spyOn(IDBDatabase.prototype, 'transaction');
    for (const offset of [0, 1, 2, 3, 4]) void context.q(({ blocks }) => void blocks!.put(block(offset)), 'rw', { durability: 'strict' });
    // Not one answer from the storage yet: only the page's own work has run.
    await microtasks();
    expect(put).toHaveBeenCalledTimes(5);
    await context.sync(true);
    expect(begun).toHaveBeenCalledTimes(1);
    expect(await blocksOnDisk(name)).toEqual([0, 1, 2, 3, 4]);
  });

  it('read what was written before them, and go on in a new transaction once the last one has ended', async () => {
    const { context, name } = await open();
    void context.q(({ blocks }) => void blocks!.put(block(7)), 'rw');
    expect(await context.q(({ blocks }) => blocks!.get(['/f', -7, -1]))).toMatchObject({ offset: -7 });
    // The transaction commits once the page leaves it idle: the next request needs a new one.
    await new Promise((resolve) => setTimeout(resolve, 20));
    await context.q(({ blocks }) => void blocks!.put(block(8)), 'rw');
    await context.sync(true);
    expect(await blocksOnDisk(name)).toEqual([7, 8]);
  });

  it('end their transaction at the first failed write, leaving nothing of it, and run nothing after it until a reset', async () => {
    const { context, name } = await open();
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    void context.q(({ blocks }) => void blocks!.put(block(1)), 'rw');
    const failing = context.q(({ blocks }) => blocks!.add(block(1)), 'rw');
    const after = context.q(({ blocks }) => void blocks!.put(block(2)), 'rw');
    await expect(failing).rejects.toMatchObject({ name: 'ConstraintError' });
    await expect(after).rejects.toMatchObject({ name: 'ConstraintError' });
    await expect(context.sync(true)).rejects.toBeDefined();
    context.reset();
    expect(await blocksOnDisk(name)).toEqual([]);
    await context.q(({ blocks }) => void blocks!.put(block(3)), 'rw');
    await context.sync(true);
    expect(await blocksOnDisk(name)).toEqual([3]);
    errors.mockRestore();
  });
});
