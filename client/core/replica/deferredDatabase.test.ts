// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { FakeDatabase } from '../../testing/fakeDatabase';
import type { ReplicaDatabase } from './database';
import { deferredDatabase } from './deferredDatabase';

function later() {
  let settle: { resolve: (db: ReplicaDatabase) => void; reject: (error: Error) => void } = { resolve: () => undefined, reject: () => undefined };
  const created = new Promise<ReplicaDatabase>((resolve, reject) => (settle = { resolve, reject }));
  return { db: deferredDatabase(created), ...settle };
}

describe('a replica usable before the sync client has loaded', () => {
  it('runs the calls made meanwhile in their order, and follows its status unless stopped first', async () => {
    const { db, resolve } = later();
    const real = new FakeDatabase({ dbFilename: 'tavrin-u1.db' });
    const executed = [db.execute('INSERT 1'), db.execute('INSERT 2')];
    const statuses: unknown[] = [];
    db.registerListener({ statusChanged: (s) => statuses.push(s) });
    db.registerListener({ statusChanged: () => statuses.push('stopped one') })();
    resolve(real);
    await Promise.all(executed);
    expect(real.executed.map((e) => e.sql)).toEqual(['INSERT 1', 'INSERT 2']);
    real.emitStatus({ connected: true });
    expect(statuses).toEqual([{ connected: true }]);
  });

  it('fails every call, and every watcher still watching, with the reason it could not load', async () => {
    const { db, reject } = later();
    const reason = new Error('Importing a module script failed.');
    const watching = vi.fn();
    const cancelled = new AbortController();
    const gone = vi.fn();
    db.watch('SELECT 1', [], { onResult: () => undefined, onError: watching }, {});
    db.watch('SELECT 2', [], { onResult: () => undefined, onError: gone }, { signal: cancelled.signal });
    cancelled.abort();
    const ready = db.waitForReady();
    reject(reason);
    await expect(ready).rejects.toBe(reason);
    await expect(db.getAll('SELECT 1')).rejects.toBe(reason);
    expect(watching).toHaveBeenCalledWith(reason);
    expect(gone).not.toHaveBeenCalled();
  });
});
