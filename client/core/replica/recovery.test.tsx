import { act, render, screen } from '@testing-library/react';
import { useReducer } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeDatabase } from '../../testing/fakeDatabase';
import { ErrorView } from '../views';

vi.mock('./powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});
// The web view's storage: the files removed, and whether it writes a database of its own.
const deleted: string[] = [];
let storageWrites = true;
let fileOpens = true;
vi.mock('./storage', () => ({
  deleteReplicaFile: async (name: string) => void deleted.push(name),
  storageWritable: async () => storageWrites,
  storeOpens: async () => fileOpens,
}));

let replica: typeof import('./index');
let created: FakeDatabase[];
// How each new database opens: the test decides, by the order they are created in.
let prepare: (db: FakeDatabase, nth: number) => void;

beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  deleted.length = 0;
  created = [];
  prepare = () => undefined;
  const { createPowerSyncDatabase } = await import('./powersync');
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  vi.mocked(createPowerSyncDatabase).mockImplementation((options) => {
    const db = new FakeDatabase(options);
    prepare(db, created.length);
    created.push(db);
    return db;
  });
  storageWrites = true;
  fileOpens = true;
  replica = await import('./index');
});
afterEach(() => {
  vi.useRealTimers();
});

const settle = async () => {
  for (let n = 0; n < 20; n++) await act(async () => vi.advanceTimersByTimeAsync(1000));
};
const note = (file: string) => JSON.parse(localStorage.getItem(`tavrin.replica.${file}`) ?? 'null');

describe('a replica that fails to open', () => {
  it.each([
    ['its module traps', () => new WebAssembly.RuntimeError('Unreachable code should not be executed')],
    ['its memory went bad', () => new Error('Out of bounds memory access')],
    ['its storage refuses', () => new Error('disk I/O error')],
  ])('is opened again with a new worker when %s, then given up, and "Réessayer" opens it again', async (_, failure) => {
    vi.useFakeTimers();
    prepare = (db, nth) => {
      if (nth < replica.OPEN_ATTEMPTS) db.openFailure = failure();
    };
    replica.openDb('u1', 'k');
    await settle();
    expect(created).toHaveLength(replica.OPEN_ATTEMPTS);
    expect(created.slice(0, -1).every((db) => db.events.includes('endWorker'))).toBe(true);
    expect(created.every((db) => db.options.dbFilename === 'tavrin-u1.db' && db.options.encryptionKey === 'k')).toBe(true);
    expect(replica.currentReplicaHealth()).toMatchObject({ state: 'failed', error: { message: created[0]!.openFailure!.message } });
    expect(deleted).toEqual([]);

    replica.reopenReplica();
    await settle();
    expect(created).toHaveLength(replica.OPEN_ATTEMPTS + 1);
    expect(replica.getDb()).toBe(created.at(-1));
    expect(replica.currentReplicaHealth()).toEqual({ state: 'ready' });
  });

  it.each([
    ['the storage writes: the file is damaged, rebuilt at once', true, ['tavrin-u1.db'], 'ready', 2],
    // Given up after every attempt (OPEN_ATTEMPTS databases).
    ['the storage writes nothing: the file is left as it is', false, [], 'failed', 3],
  ])('whose own file the storage does not open, when %s', async (_, writes, removed, state, databases) => {
    vi.useFakeTimers();
    storageWrites = writes;
    fileOpens = false;
    prepare = (db, nth) => {
      if (nth === 0 || !writes) db.openFailure = new Error('UnknownError: Unable to open database file on disk');
    };
    replica.openDb('u1', 'k');
    await settle();
    expect(deleted).toEqual(removed);
    expect(created).toHaveLength(databases);
    expect(replica.currentReplicaHealth().state).toBe(state);
    expect(replica.currentReplicaNotice()?.cause).toBe(writes ? 'damaged' : undefined);
  });

  it('is opened again, a few times, when its sync client meets a storage failure', async () => {
    vi.useFakeTimers();
    replica.openDb('u1', 'k');
    await settle();
    for (let n = 0; n <= replica.OPEN_ATTEMPTS; n++) {
      act(() => created.at(-1)!.emitStatus({ dataFlowStatus: { downloadError: new Error('disk I/O error') } } as never));
      await settle();
    }
    expect(created).toHaveLength(1 + replica.OPEN_ATTEMPTS);
    expect(created.slice(0, -1).every((db) => db.events.includes('endWorker'))).toBe(true);
    // A failure that is not the storage's is the sync client's to retry.
    act(() => created.at(-1)!.emitStatus({ dataFlowStatus: { downloadError: new Error('HTTP 503') } } as never));
    replica.reopenReplica();
    await settle();
    act(() => created.at(-1)!.emitStatus({ dataFlowStatus: { downloadError: new Error('database or disk is full') } } as never));
    await settle();
    expect(created).toHaveLength(3 + replica.OPEN_ATTEMPTS);
  });

  it('is opened again when it is not ready in time, its worker ended', async () => {
    vi.useFakeTimers();
    prepare = (db, nth) => {
      if (nth === 0) db.waitForReady = () => new Promise(() => undefined);
    };
    replica.openDb('u1', null);
    await act(async () => vi.advanceTimersByTimeAsync(61_000));
    await settle();
    expect(created).toHaveLength(2);
    expect(created[0]!.events).toContain('endWorker');
    expect(replica.currentReplicaHealth()).toEqual({ state: 'ready' });
  });

  it('sets a damaged file aside, builds a fresh one, keeps the unsent work it could read and says what was lost', async () => {
    vi.useFakeTimers();
    localStorage.setItem('tavrin.replica.tavrin-u1.db', JSON.stringify({ synced: true, unsent: 4 }));
    const queued = (id: string, operation: string) =>
      JSON.stringify({ op: 'PUT', type: 'offline_queue', id, data: { operation, payload: `{"id":"${id}"}`, created_at: '2027-01-04 10:00:00' } });
    prepare = (db, nth) => {
      if (nth > 0) return;
      db.onRead = (sql) => {
        if (sql === 'PRAGMA quick_check') return [{ quick_check: '*** in database main *** Page 7: btreeInitPage() returns error code 11' }];
        if (sql.includes('FROM ps_crud')) return [{ data: queued('q1', 'item.status') }, { data: 'not json' }, { data: queued('q2', 'item.snooze') }];
        if (sql.includes('FROM failed_intents')) return [{ id: 'f1', operation: 'item.reply', payload: '{}', status: 422, message: 'refusé', failed_at: 'x' }];
        return [];
      };
    };
    replica.openDb('u1', 'k');
    await settle();
    expect(deleted).toEqual(['tavrin-u1.db']);
    expect(created).toHaveLength(2);
    expect(created[0]!.events).toContain('endWorker');
    const fresh = created[1]!;
    expect(replica.getDb()).toBe(fresh);
    expect(fresh.executed.map((e) => [e.sql.split(' ')[2], e.parameters[0]])).toEqual([
      ['offline_queue', 'q1'],
      ['offline_queue', 'q2'],
      ['failed_intents', 'f1'],
    ]);
    expect(replica.currentReplicaNotice()).toEqual({ cause: 'damaged', recovered: 3, lost: 1 });
    expect(note('tavrin-u1.db')).toEqual({ synced: false, unsent: 3 });
  });

  it.each([
    ['a synchronised file that comes back empty', { synced: true, unsent: 2 }, { synced: 0, unsent: 0 }, { cause: 'emptied', recovered: 0, lost: 2 }],
    ['unsent work gone from a file never synchronised', { synced: false, unsent: 1 }, { synced: 0, unsent: 0 }, { cause: 'emptied', recovered: 0, lost: 1 }],
    ['a synchronised file as it was', { synced: true, unsent: 2 }, { synced: 1, unsent: 0 }, null],
    ['a new file', null, { synced: 0, unsent: 0 }, null],
  ])('tells of %s', async (_, before, opened, told) => {
    if (before) localStorage.setItem('tavrin.replica.tavrin-u1-plain.db', JSON.stringify(before));
    prepare = (db) => {
      db.onRead = (sql) => (sql.includes('ps_sync_state') ? [opened] : []);
    };
    replica.openDb('u1', null);
    await act(async () => undefined);
    expect(replica.currentReplicaNotice()).toEqual(told);
    expect(deleted).toEqual([]);
  });

  it('is forgotten by the note once the user signs out: nothing to miss at the next open', async () => {
    localStorage.setItem('tavrin.replica.tavrin-u1.db', JSON.stringify({ synced: true, unsent: 2 }));
    replica.openDb('u1', 'k');
    await replica.closeReplica('clear');
    expect(note('tavrin-u1.db')).toBeNull();
  });
});

describe('a view of a replica given up', () => {
  it('shows the failure, and its "Réessayer" opens the replica again and shows the rows', async () => {
    vi.useFakeTimers();
    prepare = (db, nth) => {
      if (nth < replica.OPEN_ATTEMPTS) db.openFailure = new Error('disk I/O error');
    };
    const live = await import('../live');
    const SQL = 'SELECT id FROM leases';
    function Leases() {
      const [attempt, retry] = useReducer((n: number) => n + 1, 0);
      const result = live.useLiveQuery(SQL, [], attempt);
      if (result.state === 'error') return <ErrorView error={result.error} onRetry={retry} />;
      return <p>{result.state === 'ready' ? `${result.rows.length} bail` : 'Chargement…'}</p>;
    }
    replica.openDb('u1', 'k');
    render(<Leases />);
    await settle();
    expect(screen.getByRole('alert').textContent).toContain('Le stockage local de ce poste a refusé l’écriture');

    act(() => screen.getByText('Réessayer').click());
    await settle();
    act(() => created.at(-1)!.deliver(SQL, [{ id: 'l1' }]));
    expect(screen.getByText('1 bail')).toBeTruthy();
  });
});
