// Where the time of a live update goes, stage by stage, in the real program: a row put on
// the server, the sync frames reaching the page, the replica's write transactions that
// apply them (waiting for the lock, then running), the table-change notice, and the live
// query's new result. Prints the median and p95 of each stage over the samples.
//   TAVRIN_BENCH_USER    who signs in (default the large organisation's user)
//   TAVRIN_BENCH_SAMPLES samples (default 20)

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView, storedSession } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { percentile } from '../lib/stats.ts';

const user = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);

interface Marks {
  frames: number[];
  writes: { asked: number; started: number; ended: number }[];
  changes: number[];
  results: { at: number; n: number }[];
}

// Frames are counted from the socket's creation on, so this runs before signing in.
const watchFrames = `
  window.__marks = { frames: [], writes: [], changes: [], results: [] };
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', () => window.__marks.frames.push(performance.timeOrigin + performance.now()));
    }
  };`;

// Run asynchronously: the sync client's database comes once created.
const watchReplica = `
  const ready = arguments[arguments.length - 1];
  const now = () => performance.timeOrigin + performance.now();
  const automation = window.__TAVRIN_AUTOMATION__;
  automation.sdkDatabase().then((sdk) => {
  const adapter = sdk.database;
  const writeLock = adapter.writeLock.bind(adapter);
  adapter.writeLock = (fn, options) => {
    const mark = { asked: now(), started: 0, ended: 0 };
    window.__marks.writes.push(mark);
    return writeLock(async (tx) => {
      mark.started = now();
      try { return await fn(tx); } finally { mark.ended = now(); }
    }, options);
  };
  adapter.registerListener({ tablesUpdated: () => window.__marks.changes.push(now()) });
  automation.watchQuery('SELECT count(*) AS n FROM actionable_items', [], (state) => {
    if (state.state === 'ready') window.__marks.results.push({ at: now(), n: state.rows[0].n });
  });
  ready(true);
  }, (error) => ready(String(error)));`;


async function settle(session: Session): Promise<void> {
  let last = -1;
  let since = Date.now();
  await waitFor(async () => {
    const counts = await readCounts(session);
    const rows = counts ? counts.items + counts.leases + counts.payments + counts.events : -1;
    if (rows !== last) {
      last = rows;
      since = Date.now();
    }
    return rows > 0 && Date.now() - since >= 3000;
  }, 'the first synchronisation to settle', 900000);
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await session.setTimeouts({ script: 600000 });
    await session.execute(watchFrames);
    await signInThroughView(session, user, demoPassword);
    await settle(session);
    const tenantId = (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;
    const watching = await session.executeAsync<true | string>(watchReplica);
    if (watching !== true) throw new Error(`the replica cannot be watched: ${watching}`);

    const stages: Record<string, number[]> = {
      'server put → first frame': [],
      'first frame → last frame': [],
      'write transactions (count)': [],
      'waiting for the write lock (sum)': [],
      'inside write transactions (sum)': [],
      'last write ended → table-change notice': [],
      'table-change notice → live result': [],
      'server put → live result': [],
    };
    for (let n = 0; n < samples; n++) {
      const before = (await readCounts(session))!.items;
      await session.execute(`window.__marks.frames = []; window.__marks.writes = []; window.__marks.changes = [];`);
      const sent = Date.now();
      await putServerRow('actionable_items', { id: `stage-${sent}-${n}`, tenant_id: tenantId, title: `Étape ${n}`, status: 'NEW', category: 'incident', priority: '3' });
      const marks = (await waitFor(async () => {
        const m = await session.execute<Marks>('return window.__marks;');
        return m.results.some((r) => r.n >= before + 1) ? m : null;
      }, 'the live result', 60000))!;
      const result = marks.results.find((r) => r.n >= before + 1)!.at;
      const writes = marks.writes.filter((w) => w.ended > 0 && w.ended <= result);
      const lastWrite = Math.max(...writes.map((w) => w.ended));
      const notice = marks.changes.find((c) => c >= lastWrite) ?? marks.changes.at(-1) ?? result;
      stages['server put → first frame']!.push((marks.frames[0] ?? result) - sent);
      stages['first frame → last frame']!.push((marks.frames.at(-1) ?? result) - (marks.frames[0] ?? result));
      stages['write transactions (count)']!.push(writes.length);
      stages['waiting for the write lock (sum)']!.push(writes.reduce((s, w) => s + (w.started - w.asked), 0));
      stages['inside write transactions (sum)']!.push(writes.reduce((s, w) => s + (w.ended - w.started), 0));
      stages['last write ended → table-change notice']!.push(notice - lastWrite);
      stages['table-change notice → live result']!.push(result - notice);
      stages['server put → live result']!.push(result - sent);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    console.log(`stages of a live update, ${user} (${samples} samples): median / p95`);
    for (const [name, values] of Object.entries(stages)) {
      const unit = name.includes('(count)') ? '' : ' ms';
      console.log(`  ${name.padEnd(42)} ${percentile(values, 50).toFixed(0)}${unit} / ${percentile(values, 95).toFixed(0)}${unit}`);
    }
  } finally {
    await run.stop(true);
  }
}

await main();
