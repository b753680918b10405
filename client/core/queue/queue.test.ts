// @vitest-environment node
import { UpdateType } from '@powersync/web';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeCrudEntry, FakeDatabase } from '../../testing/fakeDatabase';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

// Each test starts from a fresh page: an empty registry and no replica.
let queue: typeof import('./index');
let replica: typeof import('../replica');
beforeEach(async () => {
  vi.resetModules();
  rowNumber = 0;
  queue = await import('./index');
  replica = await import('../replica');
});

let rowNumber = 0;
const put = (operation: string, payload: string | undefined, id = `q-${++rowNumber}`): FakeCrudEntry => ({
  id,
  table: 'offline_queue',
  op: UpdateType.PUT,
  opData: { operation, payload, status: 'pending', retry_count: 0 },
});

function databaseWith(crud: FakeCrudEntry[]): FakeDatabase {
  replica.openDb('u1', 'k');
  const db = replica.getDb() as FakeDatabase;
  db.crud = [...crud];
  return db;
}

describe('intent registry', () => {
  it('accepts the same handler twice and refuses another one for the name', async () => {
    const handler = vi.fn(async () => undefined);
    queue.registerIntent('item.status', handler);
    queue.registerIntent('item.status', handler);
    expect(() => queue.registerIntent('item.status', async () => undefined)).toThrow(
      'intent "item.status" is already registered by another module',
    );
    await queue.dispatchIntent('item.status', { id: 'a' }, 'row-a');
    expect(handler).toHaveBeenCalledExactlyOnceWith({ id: 'a' }, 'row-a');
    await expect(queue.dispatchIntent('item.nope', {})).rejects.toThrow('unknown offline queue operation: item.nope');
  });
});

describe('enqueue', () => {
  it('inserts one pending row with the JSON payload, registered or not', async () => {
    const db = databaseWith([]);
    await queue.enqueue('acme-astreinte.snooze', { id: 'x', until: '2025-01-02' });
    expect(db.executed).toEqual([
      {
        sql: "INSERT INTO offline_queue (id, operation, payload, status, retry_count, created_at) VALUES (uuid(), ?, ?, 'pending', 0, datetime())",
        parameters: ['acme-astreinte.snooze', '{"id":"x","until":"2025-01-02"}'],
      },
    ]);
  });

  it('fails without a replica and writes nothing', async () => {
    await expect(queue.enqueue('item.status', {})).rejects.toThrow(replica.NOT_OPENED);
  });
});

describe('uploadData', () => {
  it('asks for at most 100 entries and does nothing when the queue is empty', async () => {
    const db = databaseWith([]);
    const spy = vi.spyOn(db, 'getCrudBatch');
    await queue.uploadData(db);
    expect(spy).toHaveBeenCalledWith(100);
    expect(db.completed).toBe(0);
  });

  it('dispatches PUT entries in order, skips the rest, then acknowledges', async () => {
    const seen: unknown[] = [];
    queue.registerIntent('item.status', async (payload) => void seen.push(payload));
    const db = databaseWith([
      put('item.status', '{"id":"a","status":"done"}'),
      { id: 'q-p', table: 'offline_queue', op: UpdateType.PATCH, opData: { operation: 'item.status', payload: '{"id":"p"}' } },
      { id: 'q-d', table: 'offline_queue', op: UpdateType.DELETE },
      put('', '{"id":"empty-name"}'),
      put('item.status', ''),
      put('item.status', undefined),
      put('item.status', '{"id":"b","status":"open"}'),
    ]);
    await queue.uploadData(db);
    expect(seen).toEqual([
      { id: 'a', status: 'done' },
      { id: 'b', status: 'open' },
    ]);
    expect(db.completed).toBe(1);
    expect(db.crud).toEqual([]);
  });

  it.each([
    ['a server-owned table', { id: 'i-1', table: 'actionable_items', op: UpdateType.PUT, opData: { title: 'x' } }, 'refusing to upload a write to the server-owned table "actionable_items"'],
    ['an unregistered intent', put('item.unknown', '{}'), 'unknown offline queue operation: item.unknown'],
    ['a payload that is not JSON', put('item.status', '{oops'), SyntaxError],
  ])('leaves the batch unacknowledged on %s, every time', async (_, entry, failure) => {
    queue.registerIntent('item.status', async () => undefined);
    const db = databaseWith([entry as FakeCrudEntry]);
    for (let pass = 0; pass < 2; pass++) await expect(queue.uploadData(db)).rejects.toThrow(failure);
    expect(db.completed).toBe(0);
    expect(db.crud).toHaveLength(1);
  });

  it('runs the first handler again, with the same key, when the second failed in the earlier pass', async () => {
    const calls: string[] = [];
    let secondFails = true;
    queue.registerIntent('item.status', async (payload, key) => {
      const { id } = payload as { id: string };
      calls.push(`${id}:${key}`);
      if (id === 'b' && secondFails) throw new Error('offline');
    });
    const db = databaseWith([
      put('item.status', '{"id":"a"}', 'row-a'),
      put('item.status', '{"id":"b"}', 'row-b'),
      put('item.status', '{"id":"c"}', 'row-c'),
    ]);
    await expect(queue.uploadData(db)).rejects.toThrow('offline');
    secondFails = false;
    await queue.uploadData(db);
    // The queue row's id names the intent at every delivery: the service applies it once.
    expect(calls).toEqual(['a:row-a', 'b:row-b', 'a:row-a', 'b:row-b', 'c:row-c']);
    expect(db.completed).toBe(1);
  });
});

describe('intents the service refuses', () => {
  const refusal = async (status: number) => {
    const { ApiError } = await import('../api');
    return new ApiError(status, `refus ${status}`);
  };
  const setAsideRows = (db: FakeDatabase) => db.executed.filter((s) => s.sql.startsWith('INSERT INTO failed_intents')).map((s) => s.parameters);

  it.each([400, 403, 404, 405, 409, 410, 413, 415, 422, 451, 499])('sets aside an intent answered %i and lets the next ones through', async (status) => {
    const calls: string[] = [];
    const failure = await refusal(status);
    queue.registerIntent('item.status', async (payload) => {
      const { id } = payload as { id: string };
      calls.push(id);
      if (id === 'b') throw failure;
    });
    const db = databaseWith([put('item.status', '{"id":"a"}'), put('item.status', '{"id":"b"}'), put('item.status', '{"id":"c"}')]);
    await queue.uploadData(db);
    expect(calls).toEqual(['a', 'b', 'c']);
    expect(db.completed).toBe(1);
    expect(setAsideRows(db)).toEqual([['q-2', 'item.status', '{"id":"b"}', status, `refus ${status}`, 'q-2']]);
  });

  it.each([
    ['the network', 'error sending request for url'],
    ['408', 408],
    ['425', 425],
    ['429', 429],
    ['500', 500],
    ['503', 503],
    ['401', 401],
    ['a status that is no refusal', 302],
  ])('retries an intent failing with %s, holding the batch back', async (_, cause) => {
    const failure = typeof cause === 'number' ? await refusal(cause) : cause;
    queue.registerIntent('item.status', async () => {
      throw failure;
    });
    const db = databaseWith([put('item.status', '{"id":"a"}'), put('item.status', '{"id":"b"}')]);
    await expect(queue.uploadData(db)).rejects.toBe(failure);
    expect(db.completed).toBe(0);
    expect(setAsideRows(db)).toEqual([]);
  });

  it('sets aside an intent after its fifth 5xx, with why, and lets the next ones through', async () => {
    const calls: string[] = [];
    const outages = [await refusal(500), await refusal(503), await refusal(502), await refusal(500), await refusal(503)];
    let answers = [...outages];
    queue.registerIntent('item.status', async (payload) => {
      const { id } = payload as { id: string };
      calls.push(id);
      if (id === 'b' && answers.length > 0) throw answers.shift();
    });
    const db = databaseWith([put('item.status', '{"id":"a"}'), put('item.status', '{"id":"b"}'), put('item.status', '{"id":"c"}')]);
    for (let pass = 1; pass < outages.length; pass++) await expect(queue.uploadData(db)).rejects.toBe(outages[pass - 1]);
    expect(setAsideRows(db)).toEqual([]);
    await queue.uploadData(db);
    expect(calls.join(' ')).toBe('a b a b a b a b a b c');
    expect(db.completed).toBe(1);
    expect(setAsideRows(db)).toEqual([['q-2', 'item.status', '{"id":"b"}', 503, 'Échec du service à 5 reprises : refus 503', 'q-2']]);

    // Counted per intent: another one gets its own attempts and goes through at its fifth.
    answers = [...outages.slice(0, 4)];
    const again = databaseWith([put('item.status', '{"id":"b"}', 'q-again')]);
    for (let pass = 1; pass < outages.length; pass++) await expect(queue.uploadData(again)).rejects.toBeInstanceOf(Error);
    await queue.uploadData(again);
    expect(setAsideRows(again).map((row) => row[0])).toEqual(['q-2']);
  });

  it('does not send again an intent set aside when its batch is offered again', async () => {
    const calls: string[] = [];
    const refused = await refusal(413);
    const outage = await refusal(503);
    let failing = true;
    queue.registerIntent('item.status', async (payload) => {
      const { id } = payload as { id: string };
      calls.push(id);
      if (id === 'a') throw refused;
      if (id === 'b' && failing) throw outage;
    });
    const db = databaseWith([put('item.status', '{"id":"a"}'), put('item.status', '{"id":"b"}')]);
    // The replica answers which intents are set aside from what was written to it.
    vi.spyOn(db, 'getAll').mockImplementation(async () => setAsideRows(db).map((row) => ({ id: row[0] })) as never[]);
    await expect(queue.uploadData(db)).rejects.toBe(outage);
    failing = false;
    await queue.uploadData(db);
    expect(calls).toEqual(['a', 'b', 'b']);
    expect(db.completed).toBe(1);
  });

  it('stores a few hundred characters of a long refusal and its reason', async () => {
    const { SERVICE_TEXT_LIMIT } = await import('../text');
    const { ApiError } = await import('../api');
    const huge = 'x'.repeat(20 * 1024 * 1024);
    queue.registerIntent('item.status', async () => {
      throw new ApiError(413, huge);
    });
    const db = databaseWith([put('item.status', '{"id":"a"}')]);
    await queue.uploadData(db);
    const stored = String(setAsideRows(db)[0]![4]);
    expect(stored).toBe(`${'x'.repeat(SERVICE_TEXT_LIMIT)}…`);
  });

  it('keeps a set-aside intent by queueing it again as it was, and drops one for good', async () => {
    const db = databaseWith([]);
    await queue.retryFailedIntent({ id: 'q-2', operation: 'item.snooze', payload: '{"id":"b","until":"2025-03-04T07:00:00.000Z"}' });
    await queue.dropFailedIntent('q-7');
    expect(db.executed).toEqual([
      { sql: queue.ENQUEUE_SQL, parameters: ['item.snooze', '{"id":"b","until":"2025-03-04T07:00:00.000Z"}'] },
      { sql: 'DELETE FROM failed_intents WHERE id = ?', parameters: ['q-2'] },
      { sql: 'DELETE FROM failed_intents WHERE id = ?', parameters: ['q-7'] },
    ]);
  });
});
