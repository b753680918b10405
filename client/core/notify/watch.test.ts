import { afterEach, describe, expect, it } from 'vitest';
import type { LiveQueryState, Row } from '../live';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { setNotificationsEnabled } from './setting';
import type { AlertSource } from './sources';
import { watchAlerts } from './watch';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setUp({ focused = false, userId = 'u1' } = {}) {
  let deliver: (state: LiveQueryState<Row & { id: string }>) => void = () => undefined;
  let click: (message: unknown) => void = () => undefined;
  const state = { focused, synced: false };
  const { calls } = installFakeBridge(
    {
      'plugin:window|is_focused': () => state.focused,
      'plugin:notification|notify': () => null,
      'plugin:event|listen': () => 1,
      'plugin:event|unlisten': () => null,
    },
    { onChannel: (onMessage) => (click = onMessage) },
  );
  const opened: string[] = [];
  const source: AlertSource = {
    id: 'feed',
    sql: 'SELECT …',
    notice: (row) => ({ title: String(row.title), body: `Incident — ${String(row.id)}` }),
    summary: (count) => ({ title: `${count} autres`, body: 'Ouvrez le flux' }),
    open: (id) => opened.push(id),
    openAll: () => opened.push('all'),
  };
  const stop = watchAlerts(userId, {
    sources: [source],
    synced: () => state.synced,
    watch: (_sql, _parameters, onState) => {
      deliver = onState as typeof deliver;
      return () => undefined;
    },
  });
  const rows = async (...ids: string[]) => {
    deliver({ state: 'ready', rows: ids.map((id) => ({ id, title: `Titre ${id}` })) });
    await settle();
  };
  const shown = () =>
    calls.filter((c) => c.cmd === 'plugin:notification|notify').map((c) => c.args as { title: string; body: string; target: string });
  return { state, rows, shown, opened, stop, click: (target: string) => click({ event: 'notification://activated', payload: { target } }) };
}

afterEach(() => {
  removeFakeBridge();
  localStorage.clear();
});

describe('desktop notifications', () => {
  it('tells of rows that arrive after the first sync, and a click opens the row', async () => {
    const app = setUp();
    await app.rows('a');
    await app.rows('a', 'b');
    app.state.synced = true;
    await app.rows('a', 'b', 'c');
    expect(app.shown()).toEqual([]);

    await app.rows('a', 'b', 'c', 'd');
    expect(app.shown()).toEqual([{ title: 'Titre d', body: 'Incident — d', target: expect.stringMatching(/^feed:[0-9a-f]+:1$/) }]);
    app.click(app.shown()[0]!.target);
    app.click('feed:99');
    expect(app.opened).toEqual(['d']);
    app.stop();
  });

  it('tells of a large batch in a few notifications and one summary that opens the list', async () => {
    const app = setUp();
    app.state.synced = true;
    await app.rows('a');
    const batch = Array.from({ length: 40 }, (_, n) => `n${n}`);
    await app.rows('a', ...batch);
    expect(app.shown().map((n) => n.title)).toEqual(['Titre n0', 'Titre n1', '38 autres']);
    app.click(app.shown()[2]!.target);
    expect(app.opened).toEqual(['all']);

    await app.rows('a', ...batch, 'x', 'y', 'z');
    expect(app.shown().slice(3).map((n) => n.title)).toEqual(['Titre x', 'Titre y', 'Titre z']);
    app.stop();
  });

  it('a notification clicked after its user signed out opens nothing, even for the next user', async () => {
    const first = setUp({ userId: 'u1' });
    first.state.synced = true;
    await first.rows('a');
    await first.rows('a', 'secret-of-u1');
    const [leftBehind] = first.shown();
    first.stop();
    first.click(leftBehind!.target);
    expect(first.opened).toEqual([]);
    removeFakeBridge();

    const next = setUp({ userId: 'u2' });
    next.state.synced = true;
    await next.rows('b');
    await next.rows('b', 'row-of-u2');
    next.click(leftBehind!.target);
    expect(next.opened).toEqual([]);
    next.click(next.shown()[0]!.target);
    expect(next.opened).toEqual(['row-of-u2']);
    next.stop();
  });

  it('stays quiet while the window has the focus or the user turned notifications off', async () => {
    const focused = setUp({ focused: true });
    focused.state.synced = true;
    await focused.rows('a');
    await focused.rows('a', 'b');
    expect(focused.shown()).toEqual([]);
    focused.stop();
    removeFakeBridge();

    setNotificationsEnabled('u1', false);
    const off = setUp();
    off.state.synced = true;
    await off.rows('a');
    await off.rows('a', 'b');
    expect(off.shown()).toEqual([]);
    setNotificationsEnabled('u1', true);
    await off.rows('a', 'b', 'c');
    expect(off.shown().map((n) => n.title)).toEqual(['Titre c']);
    off.stop();
  });
});
