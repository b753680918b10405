// Queueing intents in the real program, with the business API out of reach: every intent
// stays in the queue, as it does offline. Each enqueue is timed from the call to the row
// written (what the view waits for before the intent counts as queued), 1 000 in a row, so
// that a cost growing with the queue shows; beside it, in the same page, the floor of any
// statement (a round trip to the replica's worker) and that of any durable write (one
// IndexedDB transaction of one small record, committed with strict durability).

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, pauseService, resumeService } from '../../e2e/lib/sandbox.ts';
import { queryInPage, readCounts, signInThroughView, waitForCounts } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { medianAndP95, median } from '../lib/stats.ts';
import { reportGoal } from '../lib/goals.mjs';

const user = process.env.TAVRIN_BENCH_QUEUE_USER ?? 'marc.lefebvre@horizon-syndic.test';
const intents = Number(process.env.TAVRIN_BENCH_INTENTS ?? 1000);
const GOAL_MS = 5;

/**
 * Milliseconds of each of `count` runs of `step`, one after the other: the body of a page
 * function of the run's number `n` and of `input`, with the page's automation at hand.
 */
function timedRuns(session: Session, step: string, count: number, input: unknown = null): Promise<number[] | string> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const [count, input] = arguments;
    const { enqueue, query, replica } = window.__TAVRIN_AUTOMATION__;
    const step = async (n) => { ${step} };
    (async () => {
      const times = [];
      for (let n = 0; n < count; n++) {
        const started = performance.now();
        await step(n);
        times.push(performance.now() - started);
      }
      return times;
    })().then(done, (error) => done(String(error)));`, count, input);
}

/** Milliseconds of each of `count` enqueues, one after the other. */
const enqueueTimes = (session: Session, count: number) =>
  timedRuns(session, "await enqueue('item.status', { id: 'bench-queue-' + n, status: 'IN_PROGRESS' });", count);

/** Milliseconds of a statement's round trip to the replica: the floor of any enqueue. */
const roundTrips = (session: Session, count: number) => timedRuns(session, "await query('SELECT 1');", count);

/** Milliseconds of durable IndexedDB transactions of one 4 KiB record each, in a scratch database. */
function durableWrites(session: Session, count: number): Promise<number[]> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const name = 'tavrin-bench-durable-write';
    const opened = new Promise((resolve, reject) => {
      const request = indexedDB.open(name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore('blocks');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    (async () => {
      const idb = await opened;
      const times = [];
      for (let n = 0; n < arguments[0]; n++) {
        const started = performance.now();
        await new Promise((resolve, reject) => {
          const tx = idb.transaction('blocks', 'readwrite', { durability: 'strict' });
          tx.objectStore('blocks').put(new Uint8Array(4096), n % 8);
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
        });
        times.push(performance.now() - started);
      }
      idb.close();
      indexedDB.deleteDatabase(name);
      return times;
    })().then(done, (error) => done(String(error)));`, count);
}

/**
 * Where an enqueue's time goes: statements that write parts of what it writes, each in a
 * transaction of its own, timed as an enqueue is. The replica is the run's own, thrown
 * away with it.
 */
const PARTS: [string, string[]][] = [
  ['a row of one small table of its own (one page and the file header)', ['INSERT INTO bench_rows VALUES (randomblob(100))']],
  ["the queue row's data alone (its table, its key and the header)", ["INSERT INTO ps_data__offline_queue (id, data) VALUES (uuid(), '{}')"]],
  [
    "the upload-queue entry alone (the sync client's upload queue, its transaction counter and changed rows)",
    ["INSERT INTO powersync_crud (op, id, type, data) VALUES ('PUT', uuid(), 'offline_queue', '{}')"],
  ],
];

/** Milliseconds of `count` runs of `statements`, one after the other. */
const statementTimes = (session: Session, statements: string[], count: number) =>
  timedRuns(session, 'for (const statement of input) await replica().execute(statement);', count, statements);

const numbers = (values: number[] | string): number[] => {
  if (typeof values === 'string') throw new Error(values);
  return values;
};

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, user, demoPassword);
    await waitFor(async () => ((await readCounts(session))?.items ?? 0) > 0, 'the first items');
    await syncSettled(session);
    await pauseService('api', 'refuse');
    try {
      const floor = numbers(await roundTrips(session, 200));
      const durable = numbers(await durableWrites(session, 200));
      const times = numbers(await enqueueTimes(session, intents));
      const first = times.slice(0, 100);
      const last = times.slice(-100);
      const total = times.reduce((sum, t) => sum + t, 0);
      console.log(`statement round trip to the replica (200 samples): ${medianAndP95(floor)}`);
      console.log(`durable IndexedDB write of 4 KiB (200 samples): ${medianAndP95(durable)}`);
      console.log(`${intents} intents queued one after the other in ${(total / 1000).toFixed(2)} s: ${medianAndP95(times)}`);
      console.log(`  the first 100: ${medianAndP95(first)}; the last 100: ${medianAndP95(last)} (last / first: ${(median(last) / median(first)).toFixed(2)}x)`);
      console.log(`  enqueue / durable write: ${(median(times) / median(durable)).toFixed(2)}x`);
      await waitForCounts(session, (c) => c.queue >= intents, 'every intent counted as waiting');
      const pageSize = ((await queryInPage(session, 'PRAGMA page_size')) as { page_size: number }[])[0]?.page_size;
      console.log(`where an enqueue's time goes, replica pages of ${pageSize} bytes (100 samples each):`);
      numbers(await statementTimes(session, ['CREATE TABLE IF NOT EXISTS bench_rows (x)'], 1));
      for (const [what, statements] of PARTS) console.log(`  ${what}: ${medianAndP95(numbers(await statementTimes(session, statements, 100)))}`);
      const worst = Math.max(median(first), median(last));
      reportGoal({
        key: '4',
        figure: `${median(first).toFixed(1)} ms the first 100, ${median(last).toFixed(1)} ms the last 100 (medians)`,
        anchor: `durable write ${median(durable).toFixed(1)} ms`,
        met: worst <= GOAL_MS && median(last) <= 1.5 * median(first),
      });
    } finally {
      await resumeService('api');
    }
  } finally {
    await run.stop(true);
  }
}

await main();
