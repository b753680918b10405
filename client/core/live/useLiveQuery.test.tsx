import { act, render, renderHook, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeDatabase } from '../replica/fakeDatabase';
import { ErrorView } from '../views';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../replica/fakeDatabase');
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
    expect(db.watchers[0]!.signal.aborted).toBe(true);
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

  it('ends in the error state when the replica failed to open, and the view shows it', async () => {
    const failure = new Error('file is not a database');
    db.openFailure = failure;
    function Leases() {
      const result = live.useLiveQuery(SQL, ['active']);
      return result.state === 'error' ? <ErrorView error={result.error} /> : <p>Chargement…</p>;
    }
    render(<Leases />);
    await act(async () => undefined);
    expect(screen.getByRole('alert').textContent).toContain('Error: file is not a database');
    expect(screen.queryByText('Chargement…')).toBeNull();
  });

  it('ends in the error state when no replica is open', async () => {
    await replica.closeAndClear();
    const { result } = bind([]);
    await act(async () => undefined);
    expect(result.current).toMatchObject({ state: 'error', error: { message: replica.NOT_OPENED } });
  });
});
