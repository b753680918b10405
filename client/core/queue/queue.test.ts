// @vitest-environment node
import { UpdateType } from '@powersync/web';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeCrudEntry, FakeDatabase } from '../../testing/fakeDatabase';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

// Each test starts from a fresh page: an empty registry, no replica, a session signed in.
let queue: typeof import('./index');
let replica: typeof import('../replica');
let api: typeof import('../api');
beforeEach(async () => {
  vi.resetModules();
  rowNumber = 0;
  queue = await import('./index');
  replica = await import('../replica');
  api = await import('../api');
  api.setBearerToken('token-a');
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
    const delivery = { idempotencyKey: 'row-a', bearer: api.currentBearer()! };
    await queue.dispatchIntent('item.status', { id: 'a' }, delivery);
    expect(handler).toHaveBeenCalledExactlyOnceWith({ id: 'a' }, delivery);
    await expect(queue.dispatchIntent('item.nope', {}, delivery)).rejects.toThrow('unknown offline queue operation: item.nope');
  });

  it('runs nothing for a session that has ended', async () => {
    const handler = vi.fn(async () => undefined);
    queue.registerIntent('item.status', handler);
    const bearer = api.currentBearer()!;
    api.setBearerToken(null);
    await expect(queue.dispatchIntent('item.status', { id: 'a' }, { idempotencyKey: 'row-a', bearer })).rejects.toThrow(api.SessionEnded);
    expect(handler).not.toHaveBeenCalled();
  });
});

describe('the session work is sent under', () => {
  const tokensSeen = (calls: string[]) =>
    queue.registerIntent('item.status', async (payload, { bearer }) => {
      calls.push(`${(payload as { id: string }).id}:${bearer.token}`);
      // Signed out, and someone else signed in, while the first intent was on its way.
      if ((payload as { id: string }).id === 'a') api.setBearerToken('token-b');
    });

  it('stops an upload pass when the session it began under ends, before the next intent', async () => {
    const calls: string[] = [];
    tokensSeen(calls);
    const db = databaseWith([put('item.status', '{"id":"a"}'), put('item.status', '{"id":"b"}')]);
    await expect(queue.uploadData(db)).rejects.toThrow(api.SessionEnded);
    expect(calls).toEqual(['a:token-a']);
    expect(db.completed).toBe(0);
    // The next pass is the new session's own, on its own replica in real life: it sends under its token.
    await queue.uploadData(db);
    expect(calls).toEqual(['a:token-a', 'a:token-b', 'b:token-b']);
  });

  it('sends nothing without a session', async () => {
    const handler = vi.fn(async () => undefined);
    queue.registerIntent('item.status', handler);
    const db = databaseWith([put('item.status', '{"id":"a"}')]);
    api.setBearerToken(null);
    await expect(queue.uploadData(db)).rejects.toThrow(api.SessionEnded);
    expect(handler).not.toHaveBeenCalled();
    expect(db.crud).toHaveLength(1);
  });

  it('sends the unsent work of a sign-out under the leaving session only', async () => {
    const { sendUnsent } = await import('./unsent');
    const calls: string[] = [];
    tokensSeen(calls);
    const db = databaseWith([put('item.status', '{"id":"b"}')]);
    // One refused intent set aside, then the queue: the set-aside one ends the session.
    const rows = async (sql: string) =>
      sql.startsWith('SELECT id, operation, payload FROM failed_intents') ? [{ id: 'f-1', operation: 'item.status', payload: '{"id":"a"}' }] : [{ n: 1 }];
    vi.spyOn(db, 'getAll').mockImplementation(rows as never);
    await sendUnsent(db, api.currentBearer()!);
    expect(calls).toEqual(['a:token-a']);
    expect(db.completed).toBe(0);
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
    queue.registerIntent('item.status', async (payload, { idempotencyKey }) => {
      const { id } = payload as { id: string };
      calls.push(`${id}:${idempotencyKey}`);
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
