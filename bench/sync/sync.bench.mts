// Initial synchronisation of the large organisation into an encrypted and a plain replica,
// and the delay from a row changed on the server to the live query's new result, measured
// in the real program through the end-to-end harness.

import { startApp, type Run } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, failRoute, putServerRow } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView, storedSession, type Counts } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';

const benchUser = 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 30);

const synced = (c: Counts) => c.items + c.leases + c.payments + c.events;

/** Rows in the replica once the count has stood still for two seconds. */
async function settledRows(session: Session, timeoutMs: number): Promise<{ rows: number; at: number }> {
  let last = -1;
  let since = Date.now();
  let at = Date.now();
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const counts = await readCounts(session);
    const rows = counts ? synced(counts) : -1;
    if (rows !== last) {
      last = rows;
      since = Date.now();
      at = since;
    } else if (rows > 0 && Date.now() - since >= 2000) {
      return { rows, at };
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the replica did not settle within ${timeoutMs} ms (last count ${last})`);
}

async function initialSync(run: Run, plain: boolean): Promise<{ rows: number; seconds: number }> {
  const { session } = run;
  if (plain) await failRoute('api', '/api/v1/sync/db-key', 503);
  const started = Date.now();
  await signInThroughView(session, benchUser, demoPassword);
  const { rows, at } = await settledRows(session, 600000);
  return { rows, seconds: (at - started) / 1000 };
}

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;

/** Milliseconds from a server-side insert to the live query's new result in the page. */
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
    const seen = await waitFor(
      () => session.execute<number | null>(`return (window.__benchResults.find((r) => r.n === arguments[0]) ?? {}).at ?? null;`, before + 1),
      'the live query’s new result',
    );
    delays.push((seen as number) - sent);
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

async function main(): Promise<void> {
  await clearFaults();
  try {
    // Each replica in a program of its own: both start from an empty page and data folder.
    const plain = await withProgram((run) => initialSync(run, true));
    const { encrypted, delays } = await withProgram(async (run) => {
      const encrypted = await initialSync(run, false);
      return { encrypted, delays: await changeToResult(run.session, await tenantOf(run.session)) };
    });
    const small = await withProgram(async (run) => {
      await signInThroughView(run.session, 'claire.martin@martin-immobilier.test', demoPassword);
      await settledRows(run.session, 60000);
      return changeToResult(run.session, await tenantOf(run.session));
    });

    const rate = (r: { rows: number; seconds: number }) => r.rows / r.seconds;
    const latency = (name: string, d: number[]) =>
      `server change → live result, ${name} (${d.length} samples): median ${percentile(d, 50)} ms, p95 ${percentile(d, 95)} ms ` +
      `(floor 30 ms grouping: median ${(percentile(d, 50) / 30).toFixed(1)}x the floor)`;
    console.log(`initial sync, encrypted replica: ${encrypted.rows} rows in ${encrypted.seconds.toFixed(2)} s = ${rate(encrypted).toFixed(0)} rows/s`);
    console.log(`initial sync, plain replica:     ${plain.rows} rows in ${plain.seconds.toFixed(2)} s = ${rate(plain).toFixed(0)} rows/s`);
    console.log(`encrypted / plain rate: ${(rate(encrypted) / rate(plain)).toFixed(2)}`);
    console.log(latency('large organisation', delays));
    console.log(latency('demo organisation', small));
  } finally {
    await clearFaults().catch(() => undefined);
  }
}

await main();
