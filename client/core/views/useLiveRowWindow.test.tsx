import { act, fireEvent, render } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeDatabase } from '../../testing/fakeDatabase';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

let views: typeof import('./index');
let db: FakeDatabase;
beforeEach(async () => {
  vi.resetModules();
  views = await import('./index');
  const replica = await import('../replica');
  replica.openDb('u1', 'k');
  db = replica.getDb() as FakeDatabase;
});

const SQL = 'SELECT id FROM rent_payments ORDER BY period DESC';
const COUNT_SQL = 'SELECT count(*) AS n FROM rent_payments';
const HEIGHT = 40;

function List() {
  const listed = views.useLiveRowWindow<{ id: string }>(views.windowStatement(SQL), COUNT_SQL, HEIGHT);
  return (
    <div className="box" data-state={listed.state} onScroll={listed.onScroll}>
      <ul style={{ paddingTop: listed.above, paddingBottom: listed.below }}>
        {listed.rows.map(({ index, row }) => (
          <li key={row.id} data-index={index}>
            {row.id}
          </li>
        ))}
      </ul>
    </div>
  );
}

const windowSql = () => views.windowStatement(SQL);
const rowsOf = (first: number, count: number) => Array.from({ length: count }, (_, i) => ({ id: `r${first + i}` }));
const box = () => document.querySelector<HTMLElement>('.box')!;
const shown = () => [...document.querySelectorAll('li')].map((row) => [Number((row as HTMLElement).dataset.index), row.textContent]);
const live = () => db.watchers.filter((w) => !w.signal.aborted).map((w) => [w.sql, w.parameters]);
const padding = () => {
  const list = document.querySelector('ul')!;
  return [list.style.paddingTop, list.style.paddingBottom];
};
const scrollTo = (top: number) => {
  box().scrollTop = top;
  fireEvent.scroll(box());
};

describe('live row window', () => {
  it('is loading until both the count and the first window are in', () => {
    render(<List />);
    expect(live()).toEqual([
      [COUNT_SQL, []],
      [windowSql(), [views.WINDOW_PAGE_ROWS, 0]],
    ]);
    act(() => db.deliver(COUNT_SQL, [{ n: 40_000 }]));
    expect(box().dataset.state).toBe('loading');
    act(() => db.deliver(windowSql(), rowsOf(0, 50)));
    expect(box().dataset.state).toBe('ready');
    const drawn = shown();
    expect(drawn[0]).toEqual([0, 'r0']);
    expect(drawn.length).toBeLessThan(40);
    expect(padding()).toEqual(['0px', `${(40_000 - drawn.length) * HEIGHT}px`]);
  });

  it('reads the window scrolled to, keeps what it holds in sight meanwhile, and drops the window left', () => {
    render(<List />);
    act(() => db.deliver(COUNT_SQL, [{ n: 40_000 }]));
    act(() => db.deliver(windowSql(), rowsOf(0, 50)));

    // A short scroll stays within the rows read.
    act(() => scrollTo(10 * HEIGHT));
    expect(live()).toHaveLength(2);
    expect(shown()[0]).toEqual([4, 'r4']);

    // Further down: the window moves by whole pages, and until it answers the rows held
    // stay drawn where they belong.
    act(() => scrollTo(40 * HEIGHT));
    expect(live()).toEqual([
      [COUNT_SQL, []],
      [windowSql(), [50, 0]],
      [windowSql(), [100, 0]],
    ]);
    expect(shown().at(-1)).toEqual([49, 'r49']);
    expect(padding()[0]).toBe(`${34 * HEIGHT}px`);

    act(() => scrollTo(20_000 * HEIGHT));
    // The window the view opened on stays watched for the next visit; the one scrolled
    // past is dropped.
    expect(live()).toEqual([
      [COUNT_SQL, []],
      [windowSql(), [50, 0]],
      [windowSql(), [100, 19_950]],
    ]);
    expect(shown()).toEqual([]);
    expect(padding()).toEqual([`${19_994 * HEIGHT}px`, `${(40_000 - 19_994) * HEIGHT}px`]);
    act(() => db.deliver(windowSql(), rowsOf(19_950, 100)));
    expect(shown()[0]).toEqual([19_994, 'r19994']);
    expect(box().dataset.state).toBe('ready');

    // A change delivered again redraws the rows of the window in sight.
    act(() => db.deliver(windowSql(), rowsOf(19_951, 100)));
    expect(shown()[0]).toEqual([19_994, 'r19995']);
  });

  it('fails when either statement fails', () => {
    render(<List />);
    act(() => db.deliver(windowSql(), rowsOf(0, 50)));
    act(() => db.watchers[0]!.handler.onError?.(new Error('no such table: rent_payments')));
    expect(box().dataset.state).toBe('error');
  });
});
