import { afterEach, describe, expect, it } from 'vitest';
import type { LiveQueryState, Row } from '../live';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { setNotificationsEnabled } from './setting';
import type { AlertSource } from './sources';
import { watchAlerts } from './watch';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setUp({ focused = false } = {}) {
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
    open: (id) => opened.push(id),
  };
  const stop = watchAlerts('u1', {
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
  const shown = () => calls.filter((c) => c.cmd === 'plugin:notification|notify').map((c) => c.args);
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
    expect(app.shown()).toEqual([{ title: 'Titre d', body: 'Incident — d', target: 'feed:1' }]);
    app.click('feed:1');
    app.click('feed:99');
    expect(app.opened).toEqual(['d']);
    app.stop();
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
