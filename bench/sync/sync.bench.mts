// Initial synchronisation of the large organisation into an encrypted and a plain replica,
// and the delay from a row changed on the server to the live query's new result, measured
// in the real program through the end-to-end harness, each against a baseline measured in
// the same run. Every figure is printed as soon as it is measured, so a stage that fails
// later loses none of the earlier ones.

import { startApp, type Run } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView, storedSession, waitForCounts } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { percentile } from '../lib/stats.ts';
import { reportGoal } from '../lib/goals.mjs';
import { initialSync, settledRows, type FirstSync } from '../lib/sync.ts';
import { chromiumFirstSync } from './chromium.mts';
import { scriptedFirstSync, signIn, syncToken, type ScriptedSync } from './scripted-client.mts';

const benchUser = 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 30);
// How long one change may take to reach the live query before it counts as a timeout.
const sampleTimeoutMs = 15000;
// Where the Chromium page is served; its origin must be one the sandbox allows. Unset: no Chromium figure.
const pagePort = Number(process.env.TAVRIN_BENCH_PAGE_PORT ?? 0);

/**
 * Milliseconds from a server-side insert to the first live query result that counts it,
 * one per sample; Infinity for a sample not seen within the sample timeout.
 */
async function changeToResult(session: Session, tenantId: string): Promise<number[]> {
  await session.execute(`
    window.__benchResults = [];
    window.__TAVRIN_AUTOMATION__.watchQuery('SELECT count(*) AS n FROM actionable_items', [], (state) => {
      if (state.state === 'ready') window.__benchResults.push({ at: Date.now(), n: state.rows[0].n });
    });`);
  const delays: number[] = [];
  for (let n = 0; n < samples; n++) {
    const before = (await readCounts(session))!.items;
    const sent = Date.now();
    await putServerRow('actionable_items', { id: `bench-${sent}-${n}`, tenant_id: tenantId, title: `Mesure ${n}`, status: 'NEW', category: 'incident', priority: '3' });
    // Two changes may land in one result: the first result that counts this one is its.
    const seen = await waitFor(
      () => session.execute<number | null>(`return (window.__benchResults.find((r) => r.n >= arguments[0]) ?? {}).at ?? null;`, before + 1),
      'the live query’s new result',
      sampleTimeoutMs,
    ).catch(() => null);
    if (seen === null) {
      delays.push(Infinity);
      // The next sample counts from a replica that has this row.
      await waitForCounts(session, (c) => c.items >= before + 1, 'the timed-out change', 300000);
    } else {
      delays.push((seen as number) - sent);
    }
    // Let the 30 ms grouping window close so samples do not overlap.
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return delays.sort((a, b) => a - b);
}

/** One program with a home of its own, its script timeout raised. */
async function freshProgram(): Promise<Run> {
  const run = await startApp();
  // While a large checkpoint is applied the replica answers no read: a count waits for it.
  await run.session.setTimeouts({ script: 600000 });
  return run;
}

async function withProgram<T>(work: (run: Run) => Promise<T>): Promise<T> {
  const run = await freshProgram();
  try {
    return await work(run);
  } finally {
    await run.stop(true);
  }
}

const tenantOf = async (session: Session) => (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;

const rate = (r: { rows: number; seconds: number }) => r.rows / r.seconds;
const ms = (value: number) => (Number.isFinite(value) ? `${value} ms` : `timeout (> ${sampleTimeoutMs} ms)`);

function printLatency(name: string, d: number[]): void {
  const timedOut = d.filter((v) => !Number.isFinite(v)).length;
  const median = percentile(d, 50);
  console.log(
    `server change → live result, ${name} (${d.length} samples, ${timedOut} timed out): median ${ms(median)}, p95 ${ms(percentile(d, 95))} ` +
      `(floor 30 ms grouping: median ${Number.isFinite(median) ? (median / 30).toFixed(1) : '∞'}x the floor)`,
  );
}

interface Baselines {
  scripted: ScriptedSync | null;
  chromium: { rows: number; seconds: number } | null;
}

function printFirstSync(name: string, r: FirstSync, { scripted, chromium }: Baselines): void {
  console.log(
    `initial sync, ${name}: sign-in ${r.signInSeconds.toFixed(2)} s, then ${r.rows} rows in ${r.seconds.toFixed(2)} s = ${rate(r).toFixed(0)} rows/s ` +
      `(from the signed-in layout to the last row counted)`,
  );
  if (scripted) console.log(`  app / scripted client = ${(rate(r) / rate(scripted)).toFixed(3)}`);
  if (chromium) console.log(`  app / Chromium = ${(rate(r) / rate(chromium)).toFixed(2)}`);
  if (chromium && name.trim() === 'plain replica') {
    reportGoal({
      key: '8',
      figure: `${(rate(r) / rate(chromium)).toFixed(2)}× (${rate(r).toFixed(0)} rows/s, plain replica like the page's)`,
      anchor: `same SDK and schema in a bare Chromium page ${rate(chromium).toFixed(0)} rows/s`,
      met: rate(r) / rate(chromium) >= 0.95,
    });
  }
}

/** Runs one stage; a failure is printed and fails the run, and the next stages still run. */
async function stage<T>(name: string, work: () => Promise<T>): Promise<T | null> {
  try {
    return await work();
  } catch (error) {
    console.log(`${name}: failed: ${error instanceof Error ? error.message : String(error)}`);
    process.exitCode = 1;
    return null;
  }
}

async function main(): Promise<void> {
  await clearFaults();
  try {
    const scripted = await stage('scripted client', () => scriptedFirstSync(benchUser, demoPassword));
    if (scripted) {
      console.log(
        `baseline, scripted client (Node, HTTP stream, rows in memory): sign-in ${scripted.signInSeconds.toFixed(2)} s, then ${scripted.rows} rows ` +
          `(${scripted.operations} operations) in ${scripted.seconds.toFixed(2)} s = ${rate(scripted).toFixed(0)} rows/s ` +
          `(from the sync token request to the first complete checkpoint)`,
      );
    }
    const chromium = pagePort
      ? await stage('Chromium, same SDK', async () => {
          const r = await chromiumFirstSync(pagePort, await syncToken(await signIn(benchUser, demoPassword)));
          console.log(
            `Chromium, same SDK: ${rate(r).toFixed(0)} rows/s (${r.rows} rows in ${r.seconds.toFixed(2)} s, ` +
              `from creating the database to the SDK's first complete sync, plain replica)`,
          );
          return r;
        })
      : null;
    const baselines = { scripted, chromium };
    // Each replica in a program of its own: both start from an empty page and data folder.
    const plain = await stage('initial sync, plain replica', () => withProgram((run) => initialSync(run, benchUser, true)));
    if (plain) printFirstSync('plain replica    ', plain, baselines);
    await stage('encrypted replica', () =>
      withProgram(async (run) => {
        const encrypted = await initialSync(run, benchUser, false);
        printFirstSync('encrypted replica', encrypted, baselines);
        if (plain) console.log(`encrypted / plain rate: ${(rate(encrypted) / rate(plain)).toFixed(2)}`);
        printLatency('large organisation', await changeToResult(run.session, await tenantOf(run.session)));
      }),
    );
    await stage('demo organisation', () =>
      withProgram(async (run) => {
        await signInThroughView(run.session, 'claire.martin@martin-immobilier.test', demoPassword);
        await settledRows(run.session, 60000);
        printLatency('demo organisation', await changeToResult(run.session, await tenantOf(run.session)));
      }),
    );
  } finally {
    await clearFaults().catch(() => undefined);
  }
}

await main();
