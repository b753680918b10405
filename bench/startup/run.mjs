// Start-up benchmark: launch → first paint, and the process tree's memory (PSS) once the
// page is up, for the program and for the minimal WebKitGTK window, alternating runs in
// the same session. Prints medians and the program/minimal ratios.
//
//   node bench/startup/run.mjs [--runs N] [--program PATH] [--minimal PATH]
//
// The program counts as painted when its start-up record reaches standard output; the
// minimal window prints "painted" from its first animation frame.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { reportGoal } from '../lib/goals.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const repo = resolve(new URL('../..', import.meta.url).pathname);
const runs = Number(option('--runs', '5'));
const program = option('--program', join(repo, 'build/tavrin'));
const minimal = option('--minimal', join(repo, 'build/bench/startup/bench_minimal_window'));
const settleMs = Number(option('--settle', '3000'));

function children(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {
      /* gone */
    }
  }
  return out;
}

function treePssKiB(root) {
  let total = 0;
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {
      /* gone */
    }
    queue.push(...children(pid));
  }
  return total;
}

function launch([command, ...commandArgs], readyPattern, home) {
  return new Promise((resolveRun, reject) => {
    const started = process.hrtime.bigint();
    const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') };
    const child = spawn(command, commandArgs, { env, stdio: ['ignore', 'pipe', 'ignore'], detached: true });
    let buffered = '';
    const timer = setTimeout(() => {
      process.kill(-child.pid, 'SIGKILL');
      reject(new Error(`${command} did not paint within 30 s`));
    }, 30000);
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      if (!readyPattern.test(buffered)) return;
      readyPattern = /$^/; // once
      const paintedMs = Number(process.hrtime.bigint() - started) / 1e6;
      setTimeout(() => {
        const pss = treePssKiB(child.pid);
        clearTimeout(timer);
        process.kill(-child.pid, 'SIGTERM');
        child.on('exit', () => resolveRun({ paintedMs, pssMiB: pss / 1024 }));
      }, settleMs);
    });
    child.on('error', reject);
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const results = { program: [], minimal: [], sandboxed: [] };
for (let i = 0; i < runs; i++) {
  for (const [name, command, pattern] of [
    ['minimal', [minimal], /painted/],
    ['sandboxed', [minimal, '--sandbox'], /painted/],
    ['program', [program], /TAVRIN started/],
  ]) {
    const home = mkdtempSync(join(tmpdir(), 'tavrin-bench-'));
    try {
      results[name].push(await launch(command, pattern, home));
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  }
}

const summary = (name) => ({
  paintedMs: median(results[name].map((r) => r.paintedMs)),
  pssMiB: median(results[name].map((r) => r.pssMiB)),
});
const p = summary('program');
const m = summary('minimal');
const s = summary('sandboxed');
console.log(`runs: ${runs} each, alternating; display ${process.env.DISPLAY}`);
console.log(`minimal window            : first paint ${m.paintedMs.toFixed(0)} ms, PSS ${m.pssMiB.toFixed(0)} MiB`);
console.log(`minimal window, sandboxed : first paint ${s.paintedMs.toFixed(0)} ms, PSS ${s.pssMiB.toFixed(0)} MiB`);
console.log(`TAVRIN                    : first paint ${p.paintedMs.toFixed(0)} ms, PSS ${p.pssMiB.toFixed(0)} MiB`);
console.log(`ratio time ${(p.paintedMs / s.paintedMs).toFixed(2)}x the sandboxed window (goal <= 1.15x), memory ${(p.pssMiB / m.pssMiB).toFixed(2)}x (goal <= 1.2x)`);
reportGoal({
  key: '2a',
  figure: `${(p.paintedMs / s.paintedMs).toFixed(2)}× (${p.paintedMs.toFixed(0)} ms)`,
  anchor: `minimal window with the program's web-process sandbox ${s.paintedMs.toFixed(0)} ms (unsandboxed ${m.paintedMs.toFixed(0)} ms)`,
  met: p.paintedMs / s.paintedMs <= 1.15,
});
