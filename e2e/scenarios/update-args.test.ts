// The updater's commands from the page: the client sends no option, and what a hostile page
// adds (a proxy of its choosing, a downgrade, another target) is refused before anything
// connects.

import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';

const invokeInPage = `
  const [command, args] = arguments;
  const done = arguments[arguments.length - 1];
  window.__TAVRIN__.invoke(command, args).then(
    (value) => done({ ok: true, value }),
    (error) => done({ ok: false, error: String(error) }));`;

describe('updater commands from the page', () => {
  let run: Run;
  before(async () => {
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('refuses a proxy outside the update endpoint, a downgrade and an unknown target without connecting', async () => {
    let connections = 0;
    const server: Server = createServer((socket) => {
      connections++;
      socket.destroy();
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const proxy = `http://user:secret@127.0.0.1:${(server.address() as { port: number }).port}`;
    try {
      const cases: [string, Record<string, unknown>, string][] = [
        ['plugin:updater|check', { proxy }, `proxy not allowed on the configured scope: ${proxy}`],
        [
          'plugin:updater|download_and_install',
          { rid: 1, onEvent: null, proxy },
          `proxy not allowed on the configured scope: ${proxy}`,
        ],
        [
          'plugin:updater|check',
          { allowDowngrades: true },
          'invalid args `allowDowngrades` for command `plugin:updater|check`: downgrades are not allowed',
        ],
        [
          'plugin:updater|check',
          { target: 'windows-x86_64-nsis' },
          'invalid args `target` for command `plugin:updater|check`: unknown updater target `windows-x86_64-nsis`',
        ],
        [
          'plugin:updater|check',
          { timeout: 0 },
          'invalid args `timeout` for command `plugin:updater|check`: the time limit must be between 1 and 3600000 ms',
        ],
      ];
      for (const [command, args, error] of cases) {
        const answer = await run.session.executeAsync<{ ok: boolean; error?: string }>(invokeInPage, command, args);
        assert.deepEqual(answer, { ok: false, error }, `${command} ${JSON.stringify(args)}`);
      }
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(connections, 0);
    } finally {
      server.close();
    }
  });
});
