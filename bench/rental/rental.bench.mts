// The rental views in the real program with a large organisation, each path against its
// floor measured in the same page:
// - opening the leases view → its rows drawn, against a live query of the same statement
//   delivering its first rows (both with nothing kept from an earlier view);
// - a rent paid on the server → the expected-rents view redrawn without it, and the
//   received-rents view ("Quittances") redrawn with it, each against a live query of that
//   rent alone seeing the change.

import { ENDING_LEASES_SQL, EXPECTED_RENTS_SQL, LEASES_SQL, LEASES_WINDOW_SQL, RECEIVED_RENTS_SQL } from '../../client/modules/rental/queries.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { queryInPage, readCounts, signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { median, medianAndP95, percentile } from '../lib/stats.ts';
import { reportGoal } from '../lib/goals.mjs';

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

/** The first window of leases the view reads (client/core/views/useLiveRowWindow.ts): its statement and parameters. */
const FIRST_LEASES: [string, unknown[]] = [LEASES_WINDOW_SQL, [50, 0]];

/** Milliseconds from a live query started on the statement to its first rows, nothing kept. */
function firstDelivery(session: Session, [sql, parameters]: [string, unknown[]]): Promise<{ elapsed: number; rows: number }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const automation = window.__TAVRIN_AUTOMATION__;
    ${AWAY}
    away().then(() => {
      automation.forgetLiveQueries();
      const started = performance.now();
      const stop = automation.watchQuery(arguments[0], arguments[1], (state) => {
        if (state.state === 'loading') return;
        const elapsed = performance.now() - started;
        queueMicrotask(() => stop());
        done({ elapsed, rows: state.rows?.length ?? -1 });
      });
    });`, sql, parameters);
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
        if (!statement.startsWith(sql) || marks.watchStarted !== undefined) return watch.call(this, statement, parameters, handler, options);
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
    });`, LEASES_WINDOW_SQL);
}

/**
 * Who watches a rent changed on the server:
 * - `floor`: a live query of that rent alone, with no view open: the delay any view of it
 *   has to wait for at least;
 * - `expected`: the expected-rents view, whose subtitle counts them;
 * - `received`: the received-rents view ("Quittances"), with the rent at the top of its
 *   list (paid last in the most recent month) shown or gone, and its count.
 */
type Watcher = 'floor' | 'expected' | 'received';

/** What the page records of each change it sees: when, and what the watcher shows then. */
const RECORDERS = `
  const record = (mark) => window.__benchSeen.push({ at: Date.now(), ...mark });
  const views = {
    expected: () => ({ count: Number.parseInt(document.querySelector('.page-frame-subtitle')?.textContent ?? '', 10) }),
    received: (id) => {
      const list = document.querySelector('.rental-cards');
      return { count: list?.dataset.count === undefined ? null : Number(list.dataset.count), shown: document.querySelector('.rental-receipt[data-rent="' + id + '"]') !== null };
    },
  };`;

const countOf = (sql: string) => `SELECT count(*) AS n FROM (${sql})`;

/**
 * Starts `watcher` in the page; the view's own live query of its rows, the first statement
 * it watches that begins with `sql` (the whole statement, or a window of its rows), is
 * wrapped to tell when they answer.
 */
function startWatching(session: Session, watcher: Watcher, id: string, sql: string): Promise<void> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const [watcher, id, sql] = arguments;
    window.__benchSeen = [];
    window.__benchStop?.();
    ${RECORDERS}
    if (watcher === 'floor') {
      ${AWAY}
      away().then(() => {
        window.__TAVRIN_AUTOMATION__.forgetLiveQueries();
        window.__benchStop = window.__TAVRIN_AUTOMATION__.watchQuery('SELECT paid_at FROM rent_payments WHERE id = ?', [id], (state) => {
          if (state.state === 'ready') record({ paid: state.rows[0]?.paid_at != null });
        });
        done();
      });
      return;
    }
    const db = window.__TAVRIN_AUTOMATION__.replica();
    const watch = db.watch;
    db.watch = (statement, parameters, handler, options) => {
      if (!statement.startsWith(sql)) return watch.call(db, statement, parameters, handler, options);
      db.watch = watch;
      const onResult = (result) => {
        window.__benchSeen.push({ at: Date.now(), answered: true });
        handler.onResult(result);
      };
      return watch.call(db, statement, parameters, { ...handler, onResult }, options);
    };
    window.__TAVRIN_AUTOMATION__.forgetLiveQueries();
    location.hash = watcher === 'expected' ? '/rental/payments' : '/rental/receipts';
    const look = () => views[watcher](id);
    const observer = new MutationObserver(() => record(look()));
    window.__benchStop = () => observer.disconnect();
    const ready = () => {
      const list = document.querySelector('.rental-cards');
      if (list === null || Number.isNaN(look().count)) return requestAnimationFrame(ready);
      observer.observe(document.querySelector('.page-frame'), { childList: true, characterData: true, attributes: true, subtree: true });
      done();
    };
    ready();`, watcher, id, sql);
}

interface RentChanges {
  /** Milliseconds from the server taking each change to the watcher showing it. */
  delays: number[];
  /** Milliseconds from the view's live query answering to the view showing it. */
  afterAnswer: number[];
}

/**
 * Marks a rent paid on the server, then not (or the other way round), and times each change
 * to the watcher showing it, from the moment the server took it. `shows(mark, paid)`
 * tells whether a mark the page recorded shows the rent paid (`paid` true) or not.
 */
async function rentChanges(
  session: Session,
  watcher: Watcher,
  rent: Record<string, unknown>,
  sql: string,
  shows: (mark: Mark, paid: boolean) => boolean,
  original = rent,
): Promise<RentChanges> {
  const id = String(rent.id);
  await startWatching(session, watcher, id, sql);
  const wasPaid = rent.paid_at !== null && rent.paid_at !== undefined;
  const delays: number[] = [];
  const afterAnswer: number[] = [];
  try {
    for (let n = 0; n < samples; n++) {
      const paid = n % 2 === 0 ? !wasPaid : wasPaid;
      await new Promise((resolve) => setTimeout(resolve, 500));
      await session.execute('window.__benchSeen = [];');
      const sent = Date.now();
      const stamp = new Date().toISOString();
      const put = await putServerRow('rent_payments', { ...rent, paid_at: paid ? stamp : null, updated_at: stamp });
      const marks = () => session.execute<Mark[]>('return window.__benchSeen;');
      const seen = await waitFor(
        async () => (await marks()).find((mark) => shows(mark, paid))?.at ?? null,
        `the rent ${paid ? 'paid' : 'expected'} (${watcher})`,
        60000,
      ).catch(async (error: unknown) => {
        console.error('server answer:', JSON.stringify(put));
        console.error('marks seen:', JSON.stringify(await marks()));
        console.error('replica:', JSON.stringify(await queryInPage(session, `SELECT paid_at FROM rent_payments WHERE id = '${id}'`)));
        throw error;
      });
      delays.push(seen! - sent);
      const answered = (await marks()).filter((mark) => mark.answered && mark.at <= seen!).at(-1)?.at;
      if (answered !== undefined) afterAnswer.push(seen! - answered);
    }
  } finally {
    await putServerRow('rent_payments', original);
    await session.execute('window.__benchStop?.();');
  }
  return { delays, afterAnswer };
}

interface Mark {
  at: number;
  answered?: boolean;
  paid?: boolean;
  count?: number | null;
  shown?: boolean;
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
    console.log(`plan of a window of leases: ${await plan(session, LEASES_WINDOW_SQL)}`);
    console.log(`plan of the leases that may end soon: ${await plan(session, ENDING_LEASES_SQL)}`);
    console.log(`plan of the expected-rents statement: ${await plan(session, EXPECTED_RENTS_SQL)}`);
    console.log(`plan of the received-rents statement: ${await plan(session, RECEIVED_RENTS_SQL)}`);

    const floors: number[] = [];
    const opens: Opening[] = [];
    for (let n = 0; n < samples; n++) {
      floors.push((await firstDelivery(session, FIRST_LEASES)).elapsed);
      opens.push(await openLeases(session));
    }
    const floor = median(floors);
    const open = median(opens.map((o) => o.elapsed));
    console.log(line(`live query of the first window of leases, first rows (${samples} samples)`, floors));
    console.log(line(`leases view opened → ${opens[0]!.drawn} rows in sight drawn`, opens.map((o) => o.elapsed)));
    console.log(line('  route change → the view starts its live query', opens.map((o) => o.watchStarted)));
    console.log(line('  view starts its live query → first rows answered', opens.map((o) => o.answered - o.watchStarted)));
    console.log(line('  rows answered → rows in the page', opens.map((o) => o.inPage - o.answered)));
    console.log(line('  rows answered → next frame (drawn after the query answered)', opens.map((o) => o.elapsed - o.answered)));
    console.log(`  whole path / live query alone: ${(open / floor).toFixed(2)}x`);

    console.log(line('leases statement read outside a live query', await rawReads(session, LEASES_SQL)));
    console.log(line('expected-rents statement read outside a live query', await rawReads(session, EXPECTED_RENTS_SQL)));

    // A rent changed on the server reaching each rental list that shows it.
    const [due] = (await queryInPage(session, `${EXPECTED_RENTS_SQL} LIMIT 1`)) as Record<string, unknown>[];
    const expected = ((await queryInPage(session, countOf(EXPECTED_RENTS_SQL))) as { n: number }[])[0]!.n;
    const dueRent = (await serverRow('rent_payments', String(due!.id)))!;
    const dueFloor = await rentChanges(session, 'floor', dueRent, '', (mark, paid) => mark.paid === paid);
    const view = await rentChanges(session, 'expected', dueRent, EXPECTED_RENTS_SQL, (mark, paid) => mark.count === (paid ? expected - 1 : expected));
    console.log(line(`rent paid on the server → live query of that rent alone (${samples} samples)`, dueFloor.delays));
    console.log(line(`rent paid on the server → expected-rents view redrawn, ${expected} expected rents`, view.delays));
    // None when the view redraws from its count before its rows answer.
    if (view.afterAnswer.length > 0) console.log(line(`  view's rows answered → redrawn (${view.afterAnswer.length} samples)`, view.afterAnswer));
    console.log(`  whole path / live query of the rent alone: ${(median(view.delays) / median(dueFloor.delays)).toFixed(2)}x`);

    // A received rent moved to a month of its own after every other: unpaid, it leaves the
    // received rents; paid, it comes back at the top of them.
    const [top] = (await queryInPage(session, `${RECEIVED_RENTS_SQL} LIMIT 1`)) as Record<string, unknown>[];
    const received = ((await queryInPage(session, countOf(RECEIVED_RENTS_SQL))) as { n: number }[])[0]!.n;
    const topRent = (await serverRow('rent_payments', String(top!.id)))!;
    const lastMonth = { ...topRent, period: '2099-12-05' };
    await putServerRow('rent_payments', lastMonth);
    const receivedFloor = await rentChanges(session, 'floor', lastMonth, '', (mark, paid) => mark.paid === paid, topRent);
    const receipts = await rentChanges(
      session,
      'received',
      lastMonth,
      RECEIVED_RENTS_SQL,
      (mark, paid) => mark.shown === paid && (mark.count === null || mark.count === (paid ? received : received - 1)),
      topRent,
    );
    console.log(line(`rent paid on the server → live query of that rent alone (${samples} samples)`, receivedFloor.delays));
    console.log(line(`rent paid on the server → received-rents view redrawn, ${received} received rents`, receipts.delays));
    // None when the view redraws from its count before its rows answer.
    if (receipts.afterAnswer.length > 0) console.log(line(`  view's rows answered → redrawn (${receipts.afterAnswer.length} samples)`, receipts.afterAnswer));
    console.log(`  whole path / live query of the rent alone: ${(median(receipts.delays) / median(receivedFloor.delays)).toFixed(2)}x`);
    const p95 = percentile(receipts.delays, 95);
    reportGoal({
      key: '1',
      figure: `p95 ${p95.toFixed(0)} ms, median ${median(receipts.delays).toFixed(0)} ms (${received} received rents)`,
      anchor: `the rent's own live query: p95 ${percentile(receivedFloor.delays, 95).toFixed(0)} ms`,
      met: p95 <= 150,
    });
  } finally {
    await run.stop(true);
  }
}

await main();
