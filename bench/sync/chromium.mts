// The app's sync SDK and schema in headless Chromium (Debian's `chromium`), loopback only:
// serves the page built from page/ on 127.0.0.1, hands it the sync endpoint and a token of
// the benchmark user, and waits for the rows and seconds of its first complete sync.
// The sandbox must let the page's origin open the sync stream (--allow-origin).

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type IncomingMessage } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { syncUrl } from '../../e2e/lib/deployment.ts';
import { repo } from '../../e2e/lib/harness.ts';

const pageDir = join(repo, 'build/bench-sync-page');
const types: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
const maxResultBytes = 64 * 1024;

function readBody(req: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (chunk: string) => {
      body += chunk;
      if (body.length > maxResultBytes) req.destroy(new Error('result too large'));
    });
    req.on('end', () => resolve(body));
    req.on('error', reject);
  });
}

/** Rows and seconds of the first complete sync of the page in Chromium, on `port`. */
export async function chromiumFirstSync(port: number, token: string, timeoutMs = 600000): Promise<{ rows: number; seconds: number }> {
  let settle!: (result: { rows?: number; seconds?: number; error?: string }) => void;
  const result = new Promise<{ rows?: number; seconds?: number; error?: string }>((resolve) => (settle = resolve));
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    if (path === '/params') {
      res.writeHead(200, { 'content-type': 'application/json' });
      return void res.end(JSON.stringify({ endpoint: syncUrl, token }));
    }
    if (path === '/result' && req.method === 'POST') {
      return void readBody(req).then(
        (body) => {
          res.writeHead(204).end();
          try {
            settle(JSON.parse(body) as { rows?: number; seconds?: number; error?: string });
          } catch {
            settle({ error: 'unreadable result' });
          }
        },
        () => res.destroy(),
      );
    }
    const file = normalize(join(pageDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(pageDir + '/')) return void res.writeHead(404).end();
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });

  const profile = mkdtempSync(join(tmpdir(), 'tavrin-bench-chromium-'));
  const browser = spawn(
    'chromium',
    [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, `http://127.0.0.1:${port}/`,
    ],
    { stdio: 'ignore', detached: true },
  );
  const timer = setTimeout(() => settle({ error: `no result within ${timeoutMs} ms` }), timeoutMs);
  browser.on('exit', (code) => settle({ error: `chromium exited (${code})` }));
  try {
    const outcome = await result;
    if (outcome.error !== undefined || typeof outcome.rows !== 'number' || typeof outcome.seconds !== 'number') {
      throw new Error(`Chromium page: ${outcome.error ?? 'no figures'}`);
    }
    return { rows: outcome.rows, seconds: outcome.seconds };
  } finally {
    clearTimeout(timer);
    browser.removeAllListeners('exit');
    if (browser.exitCode === null && browser.signalCode === null) {
      const exited = new Promise((resolve) => browser.once('exit', resolve));
      process.kill(-browser.pid!, 'SIGTERM');
      await exited;
    }
    server.close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}
