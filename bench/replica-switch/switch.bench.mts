// One running program, signed out of an encrypted replica and into a plain one and back,
// TAVRIN_BENCH_SWITCHES times. A switch stalls when the new replica has not answered with
// its user's rows within TAVRIN_BENCH_STALL_MS: the page is then reloaded, as a user would
// restart, and the loop goes on. Prints the count of stalls, what the page showed at each,
// and the time a switch takes.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, failRoute } from '../../e2e/lib/sandbox.ts';
import { loginViewShown, readCounts, SIGN_OUT, signInThroughView, signOutThroughRail, storedSession } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { medianAndP95 } from '../lib/stats.ts';

const switches = Number(process.env.TAVRIN_BENCH_SWITCHES ?? 800);
const stallMs = Number(process.env.TAVRIN_BENCH_STALL_MS ?? 60000);

// Claire's replica is encrypted; Thomas's stays plain, his key route failing at every sign-in.
const encrypted = 'claire.martin@martin-immobilier.test';
const plain = 'thomas.petit@horizon-syndic.test';

const shown = (session: Session) =>
  session.execute<string>(`return (document.querySelector('.status-bar')?.innerText ?? '') + ' | ' + document.body.innerText.slice(0, 200);`).catch(() => '?');

/** Whether the replica answers with rows of the signed-in user's organisation. */
async function answersOwnRows(session: Session): Promise<boolean> {
  const stored = await storedSession(session);
  if (!stored) return false;
  const counts = await readCounts(session);
  return counts !== null && counts.items > 0 && counts.leases > 0;
}

async function signInAs(session: Session, email: string): Promise<void> {
  if (email === plain) await failRoute('api', '/api/v1/sync/db-key', 503);
  await waitFor(() => loginViewShown(session), 'the login view', 60000);
  await signInThroughView(session, email, demoPassword);
}

async function signOut(session: Session): Promise<void> {
  if ((await session.findAll(SIGN_OUT)).length === 0) return;
  await signOutThroughRail(session);
  await waitFor(() => loginViewShown(session), 'the login view after signing out', 60000);
}

await clearFaults();
const run = await startApp();
const { session } = run;
const stalls: { at: number; to: string; page: string }[] = [];
const durations: number[] = [];
let failedOpenings: string[] = [];
try {
  for (let n = 0; n < switches; n++) {
    const email = n % 2 === 0 ? encrypted : plain;
    const started = Date.now();
    await signOut(session);
    await clearFaults();
    await signInAs(session, email);
    const answered = await waitFor(() => answersOwnRows(session), 'rows', stallMs).then(() => true, () => false);
    if (answered) {
      durations.push(Date.now() - started);
    } else {
      stalls.push({ at: n + 1, to: email === plain ? 'plain' : 'encrypted', page: (await shown(session)).replace(/\s+/g, ' ') });
      console.log(`stall at switch ${n + 1} (to the ${stalls.at(-1)!.to} replica): ${stalls.at(-1)!.page}`);
      await session.execute('location.reload();').catch(() => undefined);
      await waitFor(async () => (await answersOwnRows(session)) || (await loginViewShown(session)), 'the page after a reload', 60000).catch(() => undefined);
    }
    if ((n + 1) % 50 === 0) console.log(`${n + 1} switches, ${stalls.length} stalls`);
  }
} finally {
  await clearFaults().catch(() => undefined);
  // The host log says when the page opened a replica again after a failure of its own.
  const log = readFileSync(join(run.home, 'program.log'), 'utf8');
  failedOpenings = log.split('\n').filter((line) => line.includes('local database failed to open'));
  await run.stop(true);
}
console.log(`replica switches (encrypted ↔ plain, one program): ${switches}, stalls: ${stalls.length}`);
console.log(`switch, sign-out to the new replica's rows: ${medianAndP95(durations)} (${durations.length} samples)`);
for (const stall of stalls) console.log(`  stall at ${stall.at} → ${stall.to}: ${stall.page}`);
console.log(`replica openings that failed and were opened again: ${failedOpenings.length}`);
for (const line of failedOpenings) console.log(`  ${line}`);
