// The HTTP bridge measured from inside the page: a 64 MiB download and 1000 small GETs
// through window.__TAVRIN__, each against curl alone on the same loopback server in the
// same run, with the host's peak RSS during the download.
//
//   scripts/with-session npx --prefix e2e tsx bench/http-bridge/in-page.mts
//
// The server listens on the sync service's port of the sandbox deployment (an allow-listed
// origin), so the sandbox must not be running.

import { execFile } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { createServer } from 'node:http';
import { syncUrl } from '../../e2e/lib/deployment.ts';
import { program, startApp } from '../../e2e/lib/harness.ts';
import { reportGoal } from '../lib/goals.mjs';

const port = Number(new URL(syncUrl).port);
const big = Buffer.alloc(Number(process.env.BENCH_MIB ?? 64) * 1024 * 1024, 7);
const server = createServer((req, res) => {
  if (req.url === '/blob') {
    res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': big.length });
    res.end(big);
  } else {
    res.writeHead(200, { 'content-type': 'application/json' });
    res.end('{"ok":true}');
  }
});
await new Promise<void>((resolve, reject) => {
  server.once('error', reject);
  server.listen(port, '127.0.0.1', resolve);
});
const base = `http://127.0.0.1:${port}`;

// curl runs as its own process while this one serves: waiting must not block the loop.
function seconds(command: string, args: string[]): Promise<number> {
  const started = process.hrtime.bigint();
  return new Promise((resolve, reject) =>
    execFile(command, args, (error) => (error ? reject(error) : resolve(Number(process.hrtime.bigint() - started) / 1e9))),
  );
}

const curlBig = await seconds('curl', ['-s', '-o', '/dev/null', `${base}/blob`]);
const smallUrls = Array.from({ length: 1000 }, (_, i) => `${base}/small?i=${i}`);
const curlSmall = await seconds('curl', ['-s', ...smallUrls.flatMap((u) => ['-o', '/dev/null', u])]);

/** The program the run's own driver started: never another checkout's or another run's. */
function programOf(driverPid: number): number {
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === driverPid && readlinkSync(`/proc/${entry}/exe`) === program) return Number(entry);
    } catch {
      // Gone already, or not ours to read.
    }
  }
  throw new Error(`no ${program} below the driver ${driverPid}`);
}

const run = await startApp();
const hostPid = programOf(run.driverPid);
const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${hostPid}/status`, 'utf8'))?.[1] ?? 0);
const rssBefore = rss();
let rssPeak = rssBefore;
const sampler = setInterval(() => (rssPeak = Math.max(rssPeak, rss())), 20);

// The client's own protocol: one call for the head with the first piece (a short body
// whole), then reads with the next one asked for while the last is taken.
const inPage = `
  const [url, times] = arguments;
  const done = arguments[arguments.length - 1];
  const bridge = window.__TAVRIN__;
  const read = (rid) => bridge.invoke('plugin:http|fetch_read_body', { rid });
  (async () => {
    const started = performance.now();
    let bytes = 0;
    let pieces = 0;
    for (let i = 0; i < times; i++) {
      const answer = await bridge.invoke('plugin:http|fetch_and_send', {
        clientConfig: { method: 'GET', url, headers: [], data: null }, ticket: i + 1 });
      const headLength = new DataView(answer.buffer, answer.byteOffset, 4).getUint32(0, true);
      const head = JSON.parse(new TextDecoder().decode(answer.subarray(4, 4 + headLength)));
      bytes += answer.length - 5 - headLength;
      if (answer[answer.length - 1] === 1) continue;
      let next = read(head.rid);
      for (;;) {
        const chunk = await next;
        if (chunk[chunk.length - 1] === 1) break;
        next = read(head.rid);
        bytes += chunk.length - 1;
        pieces += 1;
      }
    }
    return { seconds: (performance.now() - started) / 1000, bytes, pieces };
  })().then(done, (e) => done({ error: String(e) }));`;

// The program's own start (the page's first frames, restoring a session) competes with
// the first calls on the UI thread: the figures are the bridge's once that is over.
await run.session.executeAsync(inPage, `${base}/small`, 50);
const download = await run.session.executeAsync<{ seconds: number; bytes: number; pieces: number; error?: string }>(inPage, `${base}/blob`, 1);
if (download.error) throw new Error(download.error);
clearInterval(sampler);
const small = await run.session.executeAsync<{ seconds: number }>(inPage, `${base}/small`, 1000);
await run.stop(true);
server.close();

const mib = big.length / 1048576;
console.log(`64 MiB download : curl ${(mib / curlBig).toFixed(0)} MiB/s, bridge from the page ${(mib / download.seconds).toFixed(0)} MiB/s` +
  ` → ${(curlBig / download.seconds).toFixed(2)}x of curl's throughput (goal >= 0.5x); ${download.bytes} bytes` +
  ` in ${download.pieces} pieces`);
console.log(`1000 small GETs : curl ${((curlSmall / 1000) * 1e6).toFixed(0)} µs each, bridge ${((small.seconds / 1000) * 1e6).toFixed(0)} µs each` +
  ` → ${(small.seconds / curlSmall).toFixed(2)}x curl's round trip (goal <= 3x)`);
reportGoal({
  key: '3a',
  figure: `${(small.seconds / curlSmall).toFixed(2)}× (${((small.seconds / 1000) * 1e6).toFixed(0)} µs each)`,
  anchor: `curl ${((curlSmall / 1000) * 1e6).toFixed(0)} µs each`,
  met: small.seconds / curlSmall <= 3,
});
reportGoal({
  key: '3b',
  figure: `${(curlBig / download.seconds).toFixed(2)}× (${(mib / download.seconds).toFixed(0)} MiB/s)`,
  anchor: `curl ${(mib / curlBig).toFixed(0)} MiB/s`,
  met: curlBig / download.seconds >= 0.5,
});
console.log(`host RSS during the download: ${(rssBefore / 1024).toFixed(0)} MiB before, peak +${((rssPeak - rssBefore) / 1024).toFixed(1)} MiB`);
