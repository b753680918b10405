// Start-up of a signed-in user: launch → the signed-in layout drawn (the active module's
// accent in the module bar), against the minimal WebKitGTK window drawing the same colour
// in the same place, alternating runs in one session. The user's home (stored session,
// token in the keyring, synced replica) is made once through the real sign-in.
//
//   scripts/with-session npx --prefix e2e tsx bench/startup/signed-in.mts [runs]
// Needs the sandbox running (scripts/sandbox).

import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { repo, startApp } from '../../e2e/lib/harness.ts';
import { demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView, waitForCounts } from '../../e2e/lib/session.ts';
import { median } from '../lib/stats.ts';
import { reportGoal } from '../lib/goals.mjs';

const runs = Number(process.argv[2] ?? 5);
const waiter = join(repo, 'build/bench/startup/bench_wait_for_pixels');
const accent = 'b87333';

// The demo user's home: signed in once, replica synced, then the program closed.
const setup = await startApp();
await signInThroughView(setup.session, 'claire.martin@martin-immobilier.test', demoPassword);
await waitForCounts(setup.session, (c) => c.items > 0, 'the first sync', 60000);
await setup.stop(false);
const home = setup.home;

function drawnAfter(program: string, title: string, env: NodeJS.ProcessEnv): Promise<number> {
  return new Promise((resolve, reject) => {
    const watcher = spawn(waiter, [title, '0', '36', '48', '84', accent, '30000'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const child = spawn(program, [], { env, stdio: 'ignore', detached: true });
    let out = '';
    watcher.stdout.on('data', (d) => (out += d));
    watcher.on('exit', (code) => {
      if (code !== 0) execFileSync('import', ['-window', 'root', join(repo, 'build/bench-startup-failure.png')]);
      try {
        process.kill(-child.pid!, 'SIGTERM');
      } catch {
        /* gone */
      }
      if (code === 0) setTimeout(() => resolve(Number(out.trim())), 500);
      else reject(new Error(`${program}: not drawn within 30 s (screen: build/bench-startup-failure.png)`));
    });
  });
}

const signedInEnv = { ...setup.env, HOME: home };
const minimalEnv = { ...process.env };
const times = { program: [] as number[], minimal: [] as number[] };
for (let i = 0; i < runs; i++) {
  times.minimal.push(await drawnAfter(join(repo, 'build/bench/startup/bench_minimal_window'), 'bench-minimal', minimalEnv));
  times.program.push(await drawnAfter(join(repo, 'build/tavrin'), 'TAVRIN', signedInEnv));
}
execFileSync('rm', ['-rf', home]);

const p = median(times.program);
const m = median(times.minimal);
console.log(`signed-in start, ${runs} runs each: minimal window ${m} ms, TAVRIN layout drawn ${p} ms → ${(p / m).toFixed(2)}x (goal <= 1.5x)`);
reportGoal({ key: '2b', figure: `${(p / m).toFixed(2)}× (${p} ms)`, anchor: `minimal window ${m} ms`, met: p / m <= 1.5 });
