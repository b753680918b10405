import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeDatabase } from '../../testing/fakeDatabase';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

let live: typeof import('./index');
let replica: typeof import('../replica');
let db: FakeDatabase;
beforeEach(async () => {
  vi.resetModules();
  live = await import('./index');
  replica = await import('../replica');
  replica.openDb('u1', 'k');
  db = replica.getDb() as FakeDatabase;
});
afterEach(() => {
  vi.useRealTimers();
});

const SQL = 'SELECT id FROM leases WHERE status = ?';

function bind(initial: unknown[]) {
  return renderHook(({ parameters }) => live.useLiveQuery(SQL, parameters), { initialProps: { parameters: initial } });
}

describe('live query', () => {
  it('goes from loading to ready and redraws on every delivery', () => {
    const { result } = bind(['active']);
    expect(result.current).toEqual({ state: 'loading' });
    expect(db.watchers.map((w) => [w.sql, w.parameters])).toEqual([[SQL, ['active']]]);
    act(() => db.deliver(SQL, []));
    expect(result.current).toEqual({ state: 'ready', rows: [] });
    act(() => db.deliver(SQL, [{ id: 'a' }]));
    expect(result.current).toEqual({ state: 'ready', rows: [{ id: 'a' }] });
  });

  it('restarts only for parameters of another JSON text, keeping the old rows until new ones', () => {
    const { result, rerender } = bind(['active']);
    act(() => db.deliver(SQL, [{ id: 'a' }]));
    rerender({ parameters: ['active'] });
    expect(db.watchers).toHaveLength(1);

    rerender({ parameters: ['ended'] });
    expect(db.watchers).toHaveLength(2);
    expect(result.current).toEqual({ state: 'ready', rows: [{ id: 'a' }] });
    // A late answer of the old statement must not show.
    act(() => db.watchers[0]!.handler.onResult({ array: [{ id: 'stale' }] } as never));
    expect(result.current).toEqual({ state: 'ready', rows: [{ id: 'a' }] });
    act(() => db.deliver(SQL, [{ id: 'b' }]));
    expect(result.current).toEqual({ state: 'ready', rows: [{ id: 'b' }] });
  });

  it('delivers nothing after the view has gone', () => {
    const deliveries: unknown[] = [];
    const cancel = live.watchQuery(SQL, [], (state) => deliveries.push(state));
    const [watcher] = db.watchers;
    cancel();
    watcher!.handler.onResult({ array: [{ id: 'late' }] } as never);
    watcher!.handler.onError!(new Error('late failure'));
    expect(watcher!.signal.aborted).toBe(true);
    expect(deliveries).toEqual([]);
  });

  it('ends in the error state on a refused statement, but not on its own cancellation', () => {
    const { result } = bind([]);
    const abort = Object.assign(new Error('aborted'), { name: 'AbortError' });
    act(() => db.watchers[0]!.handler.onError!(abort));
    expect(result.current).toEqual({ state: 'loading' });
    const refused = new Error('no such column: statut');
    act(() => db.watchers[0]!.handler.onError!(refused));
    expect(result.current).toEqual({ state: 'error', error: refused });
  });

  it('ends in the error state when no replica is open', async () => {
    await replica.closeReplica('clear');
    const { result } = bind([]);
    await act(async () => undefined);
    expect(result.current).toMatchObject({ state: 'error', error: { message: replica.NOT_OPENED } });
  });
});

describe('statements kept between views', () => {
  const LEASES = [{ id: 'l1', status: 'active' }];
  const open = (parameters = ['active']) => renderHook(() => live.useLiveQuery(SQL, parameters));

  it('draws a view shown again from the rows kept, with the same watch, until the keep time runs out', () => {
    vi.useFakeTimers();
    const first = open();
    act(() => db.deliver(SQL, LEASES));
    first.unmount();
    act(() => db.deliver(SQL, [...LEASES, { id: 'l2', status: 'active' }]));

    const again = open();
    expect(again.result.current).toEqual({ state: 'ready', rows: [...LEASES, { id: 'l2', status: 'active' }] });
    expect(db.watchers).toHaveLength(1);
    again.unmount();

    vi.advanceTimersByTime(30_000);
    expect(db.watchers[0]!.signal.aborted).toBe(true);
    expect(open().result.current).toEqual({ state: 'loading' });
    expect(db.watchers).toHaveLength(2);
  });

  it('lets the statement go while paused, keeping its rows, and follows it again from the rows kept meanwhile', () => {
    vi.useFakeTimers();
    const view = renderHook(({ paused }) => live.useLiveQuery(SQL, ['active'], 0, paused), { initialProps: { paused: false } });
    act(() => db.deliver(SQL, LEASES));
    view.rerender({ paused: true });
    act(() => db.deliver(SQL, []));
    // Hidden, the view draws what it had; the watch is kept as for a view that left.
    expect(view.result.current).toEqual({ state: 'ready', rows: LEASES });
    view.rerender({ paused: false });
    expect(view.result.current).toEqual({ state: 'ready', rows: [] });
    expect(db.watchers).toHaveLength(1);

    view.rerender({ paused: true });
    vi.advanceTimersByTime(30_000);
    expect(db.watchers[0]!.signal.aborted).toBe(true);
    expect(view.result.current).toEqual({ state: 'ready', rows: [] });
    view.rerender({ paused: false });
    expect(db.watchers).toHaveLength(2);
    act(() => db.deliver(SQL, LEASES));
    expect(view.result.current).toEqual({ state: 'ready', rows: LEASES });
  });

  it('shares one watch between views of the same statement, and none between other parameters', () => {
    const a = open();
    const b = open();
    const other = open(['ended']);
    expect(db.watchers.map((w) => w.parameters)).toEqual([['active'], ['ended']]);
    act(() => db.deliver(SQL, LEASES));
    expect(a.result.current).toEqual({ state: 'ready', rows: LEASES });
    expect(b.result.current).toEqual({ state: 'ready', rows: LEASES });
    expect(other.result.current).toEqual({ state: 'ready', rows: LEASES });
    a.unmount();
    act(() => db.deliver(SQL, []));
    expect(b.result.current).toEqual({ state: 'ready', rows: [] });
  });

  it('keeps no failure: the next view watches again', async () => {
    const first = open();
    act(() => db.watchers[0]!.handler.onError!(new Error('database is locked')));
    first.unmount();
    expect(db.watchers[0]!.signal.aborted).toBe(true);
    expect(open().result.current).toEqual({ state: 'loading' });
    expect(db.watchers).toHaveLength(2);
  });

  it('watches again on a new attempt after a failure, and shows the rows of the new watch', () => {
    const view = renderHook(({ attempt }) => live.useLiveQuery(SQL, ['ACTIVE'], attempt), { initialProps: { attempt: 0 } });
    act(() => db.watchers[0]!.handler.onError!(new Error('database is locked')));
    expect(view.result.current).toMatchObject({ state: 'error' });
    view.rerender({ attempt: 1 });
    expect(db.watchers[0]!.signal.aborted).toBe(true);
    expect(db.watchers).toHaveLength(2);
    act(() => db.deliver(SQL, LEASES));
    expect(view.result.current).toMatchObject({ state: 'ready' });
  });

  // The rows of one user must never be drawn for the next one, even within the keep time.
  it.each([
    ['forgotten at sign-out', () => live.forgetLiveQueries()],
    ['of a replica closed since', () => undefined],
  ])('hands out no rows %s', async (_, forget) => {
    const first = open();
    act(() => db.deliver(SQL, LEASES));
    first.unmount();
    forget();
    const previous = db;
    await replica.closeReplica('clear');
    replica.openDb('u2', 'k2');
    db = replica.getDb() as FakeDatabase;

    const next = open();
    expect(next.result.current).toEqual({ state: 'loading' });
    expect(previous.watchers[0]!.signal.aborted).toBe(true);
    expect(db.watchers).toHaveLength(1);
    act(() => db.deliver(SQL, []));
    expect(next.result.current).toEqual({ state: 'ready', rows: [] });
  });

  it('keeps the objects of unchanged rows from one result to the next', () => {
    const { result } = open();
    act(() => db.deliver(SQL, [{ id: 'a', rent: 1 }, { id: 'b', rent: 2 }, { rent: 3 }]));
    const [a, b, anonymous] = (result.current as { rows: object[] }).rows;
    act(() => db.deliver(SQL, [{ id: 'b', rent: 5 }, { id: 'a', rent: 1 }, { rent: 3 }]));
    const rows = (result.current as { rows: object[] }).rows;
    expect(rows[1]).toBe(a);
    expect(rows[0]).not.toBe(b);
    expect(rows[0]).toEqual({ id: 'b', rent: 5 });
    expect(rows[2]).not.toBe(anonymous);
  });
});
