// The host's foundation seen from a page: serving under the policy, admission of bridge
// calls, and the view kept on the app origin.

import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { appOrigin, startApp, type Run } from '../lib/harness.ts';
import { waitFor } from '../lib/webdriver.ts';

describe('host foundation', () => {
  let run: Run;
  before(async () => {
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('serves the start page under its policy: an inline script is blocked', async () => {
    const { session } = run;
    await session.navigate(`${appOrigin}/index.html`);
    assert.equal(await session.title(), 'TAVRIN');
    const outcome = await session.executeAsync<{ ran: boolean; violation: string | null }>(`
      const done = arguments[arguments.length - 1];
      let violation = null;
      document.addEventListener('securitypolicyviolation', (e) => { violation = e.violatedDirective; });
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.body.appendChild(s);
      setTimeout(() => done({ ran: window.__inlineRan === true, violation }), 200);`);
    assert.equal(outcome.ran, false);
    assert.match(String(outcome.violation), /script-src/);
  });

  it('answers an unknown path with the start page', async () => {
    const { session } = run;
    await session.navigate(`${appOrigin}/rental/leases`);
    assert.equal(await session.title(), 'TAVRIN');
    assert.ok(await session.find('#root'));
    assert.equal(await session.url(), `${appOrigin}/rental/leases`);
  });

  it('admits bridge calls by the allow-list', async () => {
    const { session } = run;
    await session.navigate(`${appOrigin}/`);
    const cases: Array<[string, Record<string, unknown>, string | null]> = [
      ['plugin:process|exit', { code: 0 }, 'Command plugin:process|exit not allowed by ACL'],
      ['plugin:window|set_size', {}, 'Command plugin:window|set_size not allowed by ACL'],
      ['plugin:made|up', {}, 'Command plugin:made|up not found'],
      ['plugin:shell|open', { path: '/home' }, 'Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+'],
      ['plugin:shell|open', {}, 'invalid args `path` for command `plugin:shell|open`: command plugin:shell|open missing required key path'],
      ['plugin:app|version', {}, null],
      ['plugin:window|is_decorated', {}, null],
    ];
    for (const [command, args, refusal] of cases) {
      const answer = await session.invoke(command, args);
      if (refusal === null) assert.equal(answer.ok, true, `${command}: ${String(answer.error)}`);
      else assert.deepEqual(answer, { ok: false, error: refusal }, command);
    }
    assert.deepEqual(await session.invoke('plugin:app|version'), { ok: true, value: '0.1.1' });
    assert.deepEqual(await session.invoke('plugin:window|is_decorated'), { ok: true, value: false });
  });

  it('sends a _blank https link to the default browser without navigating the view', async () => {
    const { session } = run;
    await session.navigate(`${appOrigin}/`);
    await session.execute(`
      const a = document.createElement('a');
      a.id = 'external'; a.href = 'https://www.tavrin.fr/aide'; a.target = '_blank'; a.textContent = 'aide';
      document.body.appendChild(a);`);
    await session.click(await session.find('#external'));
    await waitFor(async () => run.openedUrls().includes('https://www.tavrin.fr/aide'), 'the default browser');
    assert.equal(await session.url(), `${appOrigin}/`);
  });

  it('keeps the view on the app origin', async () => {
    const { session } = run;
    // Chromium may open a connection to where a navigation starts before the host cancels
    // it (a preconnect, which sends nothing): what counts is that no request arrives.
    let requests = 0;
    const server: Server = createServer((socket) => {
      socket.on('data', () => {
        requests++;
        socket.destroy();
      });
      setTimeout(() => socket.destroy(), 2000);
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const port = (server.address() as { port: number }).port;
    try {
      await session.navigate(`${appOrigin}/`);
      await session.execute(`location.href = 'http://127.0.0.1:${port}/';`);
      await new Promise((r) => setTimeout(r, 1000));
      assert.equal(await session.url(), `${appOrigin}/`);
      assert.equal(requests, 0);
    } finally {
      server.close();
    }
  });
});
