// The rental views in the real program with a large organisation. Two paths, each against
// its floor measured in the same page:
// - opening the leases view → its rows drawn, against a live query of the same statement
//   delivering its first rows (both with nothing kept from an earlier view);
// - a rent paid on the server → the expected-rents view redrawn without it, against a live
//   query of the same statement delivering rows without it.

import { EXPECTED_RENTS_SQL, LEASES_SQL } from '../../client/modules/rental/queries.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { queryInPage, readCounts, signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { median, medianAndP95 } from '../lib/stats.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 10);

const line = (what: string, values: number[]) => `${what}: ${medianAndP95(values)}`;


/** Leave for the on-call view and let it settle, so that only the measured view's work is timed. */
const AWAY = `
  const away = () => new Promise((resolve) => {
    location.hash = '/acme/astreinte';
    const drawn = () => !document.querySelector('.rental-table, .rental-cards') && document.querySelector('.oncall-list, .centred-view');
    const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
    check();
  });`;

/** Milliseconds from a live query started on the statement to its first rows, nothing kept. */
function firstDelivery(session: Session, sql: string): Promise<{ elapsed: number; rows: number }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const automation = window.__TAVRIN_AUTOMATION__;
    ${AWAY}
    away().then(() => {
      automation.forgetLiveQueries();
      const started = performance.now();
      const stop = automation.watchQuery(arguments[0], [], (state) => {
        if (state.state === 'loading') return;
        const elapsed = performance.now() - started;
        queueMicrotask(() => stop());
        done({ elapsed, rows: state.rows?.length ?? -1 });
      });
    });`, sql);
}

interface Opening {
  /** From entering the route to the frame after the rows are in the page. */
  elapsed: number;
  /** From entering the route to the rows in the page (before layout and paint). */
  inPage: number;
  /** From entering the route to the view starting its live query. */
  watchStarted: number;
  /** From entering the route to the live query's first rows reaching the view. */
  answered: number;
  drawn: number;
}

/**
 * Enters the leases route with nothing kept, timing the stages: the view starting its live
 * query (the replica's `watch` is wrapped for this), the rows answering, the rows in the
 * page, and the next frame.
 */
function openLeases(session: Session): Promise<Opening> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const sql = arguments[0];
    ${AWAY}
    away().then(() => {
      const automation = window.__TAVRIN_AUTOMATION__;
      automation.forgetLiveQueries();
      const db = automation.replica();
      const watch = db.watch;
      const marks = {};
      db.watch = function (statement, parameters, handler, options) {
        if (statement !== sql || marks.watchStarted !== undefined) return watch.call(this, statement, parameters, handler, options);
        marks.watchStarted = performance.now() - started;
        const onResult = (result) => {
          if (marks.answered === undefined) marks.answered = performance.now() - started;
          handler.onResult(result);
        };
        return watch.call(this, statement, parameters, { ...handler, onResult }, options);
      };
      const started = performance.now();
      const observer = new MutationObserver(() => {
        if (!document.querySelector('tr[data-lease]')) return;
        observer.disconnect();
        db.watch = watch;
        const inPage = performance.now() - started;
        requestAnimationFrame(() => done({ ...marks, elapsed: performance.now() - started, inPage, drawn: document.querySelectorAll('tr[data-lease]').length }));
      });
      observer.observe(document.body, { childList: true, subtree: true });
      location.hash = '/rental/leases';
    });`, LEASES_SQL);
}

type Watcher = 'view' | 'floor';

/**
 * Marks a rent paid on the server, then expected again, and times each change to the
 * expected rents counting one less (or more), from the moment the server took it: either
 * in the expected-rents view's subtitle, or, with no view open, in a live query of the
 * same statement alone. (Rents due the same day come in no set order, so the rent itself
 * may be out of sight: the count is what is watched.)
 */
async function rentChanges(session: Session, watcher: Watcher, tenantId: string, id: string, expected: number): Promise<{ delays: number[]; afterAnswer: number[] }> {
  await session.executeAsync(`
    const done = arguments[arguments.length - 1];
    window.__benchSeen = [];
    window.__benchStop?.();
    const record = (count) => window.__benchSeen.push({ at: Date.now(), count });
    if (arguments[0] === 'floor') {
      ${AWAY}
      away().then(() => {
        window.__TAVRIN_AUTOMATION__.forgetLiveQueries();
        window.__benchStop = window.__TAVRIN_AUTOMATION__.watchQuery(arguments[1], [], (state) => {
          if (state.state === 'ready') record(state.rows.length);
        });
        done();
      });
    } else {
      const shownCount = () => Number.parseInt(document.querySelector('.page-frame-subtitle')?.textContent ?? '', 10);
      // The view's own live query, wrapped to tell when its rows answer.
      const sql = arguments[1];
      const db = window.__TAVRIN_AUTOMATION__.replica();
      const watch = db.watch;
      db.watch = (statement, parameters, handler, options) => {
        if (statement !== sql) return watch.call(db, statement, parameters, handler, options);
        db.watch = watch;
        const onResult = (result) => {
          window.__benchSeen.push({ at: Date.now(), answered: (result.array ?? result.rows?._array ?? []).length });
          handler.onResult(result);
        };
        return watch.call(db, statement, parameters, { ...handler, onResult }, options);
      };
      window.__TAVRIN_AUTOMATION__.forgetLiveQueries();
      location.hash = '/rental/payments';
      const observer = new MutationObserver(() => record(shownCount()));
      window.__benchStop = () => observer.disconnect();
      const ready = () => (Number.isNaN(shownCount()) ? requestAnimationFrame(ready) : (observer.observe(document.querySelector('.page-frame'), { childList: true, characterData: true, subtree: true }), done()));
      ready();
    }`, watcher, EXPECTED_RENTS_SQL);
  const original = await serverRow('rent_payments', id);
  const delays: number[] = [];
  const afterAnswer: number[] = [];
  try {
    for (let n = 0; n < samples; n++) {
      const paying = n % 2 === 0;
      const count = paying ? expected - 1 : expected;
      await new Promise((resolve) => setTimeout(resolve, 500));
      await session.execute('window.__benchSeen = [];');
      const sent = Date.now();
      const stamp = new Date().toISOString();
      const put = await putServerRow('rent_payments', { ...original, tenant_id: tenantId, paid_at: paying ? stamp : null, updated_at: stamp });
      const seen = await waitFor(
        () => session.execute<number | null>('return window.__benchSeen.find((m) => m.count === arguments[0])?.at ?? null;', count),
        `${count} expected rents (${watcher})`,
        60000,
      ).catch(async (error: unknown) => {
        console.error('server answer:', JSON.stringify(put));
        console.error('marks seen:', JSON.stringify(await session.execute('return window.__benchSeen;')));
        console.error('replica:', JSON.stringify(await queryInPage(session, `SELECT paid_at FROM rent_payments WHERE id = '${id}'`)));
        throw error;
      });
      delays.push(seen! - sent);
      const answered = await session.execute<number | null>('return window.__benchSeen.find((m) => m.answered === arguments[0])?.at ?? null;', count);
      if (answered !== null) afterAnswer.push(seen! - answered);
    }
  } finally {
    await putServerRow('rent_payments', { ...original, tenant_id: tenantId });
    await session.execute('window.__benchStop?.();');
  }
  return { delays, afterAnswer };
}

/** How the replica's SQLite reads `sql`: the steps of its query plan, in one line. */
async function plan(session: Session, sql: string): Promise<string> {
  const steps = (await queryInPage(session, `EXPLAIN QUERY PLAN ${sql}`)) as { detail: string }[];
  return steps.map((step) => step.detail).join('; ');
}

/** Milliseconds the replica takes to answer `sql` in the page, outside any live query. */
async function rawReads(session: Session, sql: string): Promise<number[]> {
  const reads: number[] = [];
  for (let n = 0; n <= samples; n++) {
    const elapsed = await session.executeAsync<number>(`
      const done = arguments[arguments.length - 1];
      const started = performance.now();
      window.__TAVRIN_AUTOMATION__.query(arguments[0]).then(() => done(performance.now() - started), () => done(NaN));`, sql);
    if (n > 0) reads.push(elapsed);
  }
  return reads;
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    const signingIn = Date.now();
    await signInThroughView(session, benchUser, demoPassword);
    await waitFor(async () => ((await readCounts(session))?.leases ?? 0) > 0, 'the first leases', 900000);
    await syncSettled(session);
    // The settling ends with three seconds of "Connecté": the first sync ended before them.
    const firstSync = (Date.now() - signingIn - 3000) / 1000;
    const counts = (await readCounts(session))!;
    console.log(`replica: ${counts.leases} leases, ${counts.payments} rents, first sync about ${firstSync.toFixed(1)} s from signing in`);
    console.log(`plan of the leases statement: ${await plan(session, LEASES_SQL)}`);
    console.log(`plan of the expected-rents statement: ${await plan(session, EXPECTED_RENTS_SQL)}`);

    const floors: number[] = [];
    const opens: Opening[] = [];
    for (let n = 0; n < samples; n++) {
      floors.push((await firstDelivery(session, LEASES_SQL)).elapsed);
      opens.push(await openLeases(session));
    }
    const floor = median(floors);
    const open = median(opens.map((o) => o.elapsed));
    console.log(line(`live query of the leases, first rows (${samples} samples)`, floors));
    console.log(line(`leases view opened → ${opens[0]!.drawn} rows in sight drawn`, opens.map((o) => o.elapsed)));
    console.log(line('  route change → the view starts its live query', opens.map((o) => o.watchStarted)));
    console.log(line('  view starts its live query → first rows answered', opens.map((o) => o.answered - o.watchStarted)));
    console.log(line('  rows answered → rows in the page', opens.map((o) => o.inPage - o.answered)));
    console.log(line('  rows answered → next frame (drawn after the query answered)', opens.map((o) => o.elapsed - o.answered)));
    console.log(`  whole path / live query alone: ${(open / floor).toFixed(2)}x`);

    console.log(line('leases statement read outside a live query', await rawReads(session, LEASES_SQL)));
    console.log(line('expected-rents statement read outside a live query', await rawReads(session, EXPECTED_RENTS_SQL)));

    const [first] = (await queryInPage(session, `${EXPECTED_RENTS_SQL} LIMIT 1`)) as { id: string; tenant_id: string }[];
    const expected = ((await queryInPage(session, EXPECTED_RENTS_SQL)) as unknown[]).length;
    const floorDelays = (await rentChanges(session, 'floor', first!.tenant_id, first!.id, expected)).delays;
    const { delays: viewDelays, afterAnswer } = await rentChanges(session, 'view', first!.tenant_id, first!.id, expected);
    console.log(line(`rent changed on the server → live query of the ${expected} expected rents alone (${samples} samples)`, floorDelays));
    console.log(line('rent changed on the server → expected-rents view redrawn', viewDelays));
    const ratio = median(viewDelays) / median(floorDelays);
    console.log(line(`  view's rows answered → count redrawn (${afterAnswer.length} samples)`, afterAnswer));
    console.log(`  whole path / live query alone: ${ratio.toFixed(2)}x`);
  } finally {
    await run.stop(true);
  }
}

await main();
