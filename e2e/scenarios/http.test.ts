// The page's HTTP bridge: allow-listed requests go out through the host with their answer
// streamed back; anything else is refused before any connection is made.

import assert from 'node:assert/strict';
import { createServer, type Server } from 'node:net';
import { after, before, describe, it } from 'node:test';
import { apiUrl } from '../lib/deployment.ts';
import { startApp, type Run } from '../lib/harness.ts';

// Runs the bridge protocol from the page: fetch, send, read the body to its end flag.
const fetchInPage = `
  const [url, headers] = arguments;
  const done = arguments[arguments.length - 1];
  const bridge = window.__TAVRIN__;
  (async () => {
    const rid = await bridge.invoke('plugin:http|fetch', {
      clientConfig: { method: 'GET', url, headers, data: null },
    });
    const head = await bridge.invoke('plugin:http|fetch_send', { rid });
    const pieces = [];
    for (;;) {
      const chunk = await bridge.invoke('plugin:http|fetch_read_body', { rid: head.rid });
      if (chunk[chunk.length - 1] === 1) break;
      pieces.push(new TextDecoder().decode(chunk.subarray(0, chunk.length - 1)));
    }
    return { status: head.status, statusText: head.statusText, url: head.url, body: pieces.join('') };
  })().then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`;

describe('HTTP bridge from the page', () => {
  let run: Run;
  before(async () => {
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('fetches an allow-listed URL and streams its answer', async () => {
    const answer = await run.session.executeAsync<{ ok: boolean; value?: { status: number; body: string; url: string } }>(
      fetchInPage,
      `${apiUrl}/api/v1/tenant/config?probe=1`,
      [['Origin', '']],
    );
    assert.equal(answer.ok, true, JSON.stringify(answer));
    // Without a bearer token the API refuses, which is an ordinary response here.
    assert.equal(answer.value?.status, 401);
    assert.equal(answer.value?.url, `${apiUrl}/api/v1/tenant/config?probe=1`);
    assert.ok(JSON.parse(answer.value?.body ?? '{}').message);
  });

  it('refuses a URL outside the allow-list without connecting', async () => {
    let connections = 0;
    const server: Server = createServer((socket) => {
      connections++;
      socket.destroy();
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const url = `http://127.0.0.1:${(server.address() as { port: number }).port}/secret`;
    try {
      const answer = await run.session.executeAsync<{ ok: boolean; error?: string }>(fetchInPage, url, []);
      assert.deepEqual(answer, { ok: false, error: `url not allowed on the configured scope: ${url}` });
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(connections, 0);
    } finally {
      server.close();
    }
  });
});
