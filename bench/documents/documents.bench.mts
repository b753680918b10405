// A 20 MB upload through the page (a file on disk chosen in a file input, sent by the API
// client's multipart upload over the host's HTTP bridge) against curl posting the same file
// as the same form to the same sandbox endpoint, in the same run.
// The memory of the program's process tree (RSS and PSS) is sampled during the page's
// uploads: it should stay flat, not grow with the body.

import { execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { apiUrl, kratosUrl } from '../../e2e/lib/deployment.ts';
import { program, startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor } from '../../e2e/lib/webdriver.ts';
import { median } from '../lib/stats.ts';

const claire = 'claire.martin@martin-immobilier.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 3);
const bytes = 20 * 1024 * 1024;
const uploadUrl = `${apiUrl}/api/v1/documents/upload`;

const mib = (kib: number) => `${(kib / 1024).toFixed(0)} MiB`;

async function token(): Promise<string> {
  const flow = (await (await fetch(`${kratosUrl}/self-service/login/api`)).json()) as { id: string };
  const login = await fetch(`${kratosUrl}/self-service/login?flow=${flow.id}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ method: 'password', identifier: claire, password: demoPassword }),
  });
  return ((await login.json()) as { session_token: string }).session_token;
}

function curlSeconds(file: string, bearer: string): Promise<number> {
  const started = process.hrtime.bigint();
  return new Promise((resolve, reject) =>
    execFile('curl', ['-sf', '-o', '/dev/null', '-H', `Authorization: Bearer ${bearer}`, '-F', `file=@${file}`, '-F', 'folder=Banc d’essai', uploadUrl], (error) =>
      error ? reject(error) : resolve(Number(process.hrtime.bigint() - started) / 1e9),
    ),
  );
}

const parentOf = (pid: number) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
};

/** The program the run's own driver started, then every process below it (WebKit's helpers). */
function processTree(driverPid: number): number[] {
  const all = readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);
  const parents = new Map<number, number>();
  for (const pid of all) {
    try {
      parents.set(pid, parentOf(pid));
    } catch {
      // Gone already.
    }
  }
  const host = all.find((pid) => {
    try {
      return parents.get(pid) === driverPid && readlinkSync(`/proc/${pid}/exe`) === program;
    } catch {
      return false;
    }
  });
  if (host === undefined) throw new Error(`no ${program} below the driver ${driverPid}`);
  const tree = [host];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

/** RSS and PSS of the process tree in KiB (smaps_rollup; a process gone meanwhile counts nothing). */
function memory(tree: number[]): { rss: number; pss: number } {
  let rss = 0, pss = 0;
  for (const pid of tree) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // Gone.
    }
  }
  return { rss, pss };
}

await clearFaults();
const dir = mkdtempSync(join(tmpdir(), 'tavrin-bench-documents-'));
const file = join(dir, 'plan-20-mo.pdf');
writeFileSync(file, Buffer.alloc(bytes, 0x25));
const bearer = await token();
const curl: number[] = [];
for (let i = 0; i < samples; i++) curl.push(await curlSeconds(file, bearer));

const run = await startApp();
await signInThroughView(run.session, claire, demoPassword);
await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
const tree = processTree(run.driverPid);
const idle = memory(tree);
let peak = idle;
const sampler = setInterval(() => {
  const now = memory(tree);
  peak = { rss: Math.max(peak.rss, now.rss), pss: Math.max(peak.pss, now.pss) };
}, 50);

// The user's case: a file on disk, chosen through a file input, sent through the API client.
await run.session.execute(`const input = document.createElement('input');
  input.type = 'file'; input.className = 'bench-chooser'; document.body.append(input);`);
const chooser = await run.session.find('.bench-chooser');
const page: number[] = [];
for (let i = 0; i < samples; i++) {
  const copy = join(dir, `plan-20-mo-${i}.pdf`);
  writeFileSync(copy, readFileSync(file));
  await run.session.sendKeys(chooser, copy);
  const answer = await run.session.executeAsync<{ seconds?: number; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const file = document.querySelector('.bench-chooser').files[0];
     const form = new FormData();
     form.append('file', file, file.name);
     form.append('folder', 'Banc d’essai');
     const started = performance.now();
     window.__TAVRIN_AUTOMATION__.api.upload('/api/v1/documents/upload', form).then(
       () => done({ seconds: (performance.now() - started) / 1000 }),
       (e) => done({ error: String(e) }));`,
  );
  if (answer.error !== undefined) throw new Error(`upload from the page: ${answer.error}`);
  page.push(answer.seconds!);
}
clearInterval(sampler);
const after = memory(tree);

// Where the page's time goes: the same multipart bytes handed straight to the HTTP bridge,
// split into the hand-over (the bytes beside the call, read in by the host) and the transfer.
const stages = await run.session.executeAsync<{ handOver: number; transfer: number; status: number }>(
  `const [url, size, bearer] = arguments;
   const done = arguments[arguments.length - 1];
   (async () => {
     const text = (s) => new TextEncoder().encode(s);
     const head = text('--b0\\r\\nContent-Disposition: form-data; name="file"; filename="etapes.pdf"\\r\\n\\r\\n'), tail = text('\\r\\n--b0--\\r\\n');
     const body = new Uint8Array(head.length + size + tail.length).fill(0x25);
     body.set(head, 0);
     body.set(tail, body.length - tail.length);
     const headers = [['Authorization', 'Bearer ' + bearer], ['Content-Type', 'multipart/form-data; boundary=b0'], ['Origin', '']];
     const started = performance.now();
     const rid = await window.__TAVRIN__.invoke('plugin:http|fetch', { clientConfig: { method: 'POST', url, headers, data: body } });
     const handedOver = performance.now();
     const answer = await window.__TAVRIN__.invoke('plugin:http|fetch_send', { rid });
     const sent = performance.now();
     await window.__TAVRIN__.invoke('plugin:http|fetch_cancel_body', { rid: answer.rid }).catch(() => undefined);
     return { handOver: handedOver - started, transfer: sent - handedOver, status: answer.status };
   })().then(done, (e) => done({ error: String(e) }));`,
  uploadUrl,
  bytes,
  bearer,
);
await run.stop(true);
rmSync(dir, { recursive: true, force: true });

const rate = (seconds: number) => `${(bytes / 1048576 / seconds).toFixed(0)} MiB/s`;
const curlMedian = median(curl), pageMedian = median(page);
console.log(`20 MiB upload, median of ${samples}: curl ${(curlMedian * 1000).toFixed(0)} ms (${rate(curlMedian)}), ` +
  `page ${(pageMedian * 1000).toFixed(0)} ms (${rate(pageMedian)}) → ${(curlMedian / pageMedian).toFixed(2)}x of curl's throughput (goal >= 0.5x)`);
console.log(`  each: curl ${curl.map((s) => (s * 1000).toFixed(0)).join(', ')} ms; page ${page.map((s) => (s * 1000).toFixed(0)).join(', ')} ms`);
console.log(`  the bytes handed straight to the bridge: hand-over ${stages.handOver.toFixed(0)} ms, transfer and answer ${stages.transfer.toFixed(0)} ms (status ${stages.status})`);
console.log(`program process tree (${tree.length} processes): RSS ${mib(idle.rss)} idle, peak +${mib(peak.rss - idle.rss)}, after +${mib(after.rss - idle.rss)}; ` +
  `PSS ${mib(idle.pss)} idle, peak +${mib(peak.pss - idle.pss)}, after +${mib(after.pss - idle.pss)}`);
