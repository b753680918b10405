// The feed in the real program: how long its 200 rows take to be read from the replica, how
// long the rows in sight take to draw when the feed is opened again, against the same
// styled rows cloned and put in the same page, and how long a change made on the server
// takes to show in its row, against the 30 ms grouping of live queries.

import { OPEN_INCIDENTS_SQL } from '../../client/modules/acme-astreinte/incidents.ts';
import { feedQuery } from '../../client/modules/feed/query.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { signInThroughView, storedSession } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { ms, summary, tickedMedian } from '../lib/stats.ts';
import { reportGoal } from '../lib/goals.mjs';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);

// The list draws only the rows in sight; each tells how many rows the list has.
const LISTED = `(document.querySelector('.feed-row')?.getAttribute('aria-setsize') ?? 0) * 1`;
const listedRows = (session: Session) => session.execute<number>(`return ${LISTED};`);
const feedSql = feedQuery('all', 'priority');


/**
 * Milliseconds of a drawing, each started at the beginning of a frame: to the rows in the
 * page, to the rows laid out (the page's layout forced then), and to the next frame.
 */
interface Drawing {
  inPage: number;
  laidOut: number;
  elapsed: number;
}

interface Opening extends Drawing {
  /** Rows in the page then. */
  drawn: number;
  /** Whether the feed waited for its rows ("Chargement…" showed) instead of drawing those kept since it was last shown. */
  read: boolean;
}

function openFeed(session: Session): Promise<Opening> {
  return session.executeAsync<Opening>(`
    const done = arguments[arguments.length - 1];
    // The feed may stay in the page, hidden, while another view shows: only a feed in sight counts.
    const shown = () => {
      const view = document.querySelector('.feed-view');
      return view !== null && view.checkVisibility() && getComputedStyle(view).visibility === 'visible';
    };
    const full = () => shown() && ${LISTED} >= 200;
    // Leave for the on-call view and let its own query finish, so that only the feed's
    // work falls inside the measure.
    const away = () => new Promise((resolve) => {
      location.hash = '/acme/astreinte';
      const drawn = () => !shown() && document.querySelector('.oncall-list, .centred-view');
      const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
      check();
    });
    away().then(() => requestAnimationFrame(() => {
      const started = performance.now();
      let read = false;
      const observer = new MutationObserver(() => {
        if (document.querySelector('.feed-loading')) read = true;
        if (!full()) return;
        observer.disconnect();
        const inPage = performance.now() - started;
        void document.body.offsetHeight;
        const laidOut = performance.now() - started;
        requestAnimationFrame(() =>
          done({ inPage, laidOut, elapsed: performance.now() - started, drawn: document.querySelectorAll('.feed-row').length, read }));
      });
      // Attributes too: a hidden feed is shown again by its style alone.
      observer.observe(document.body, { childList: true, subtree: true, attributes: true });
      location.hash = '/feed';
    }));`);
}

/**
 * The feed's own rows in sight, cloned with their styles and put in the list above the
 * originals: the floor of drawing these rows in this page, timed as the feed's opening is.
 */
function clonedRows(session: Session): Promise<Drawing> {
  return session.executeAsync<Drawing>(`
    const done = arguments[arguments.length - 1];
    const list = document.querySelector('.feed-list > ul');
    requestAnimationFrame(() => {
      const started = performance.now();
      const copy = list.cloneNode(true);
      list.before(copy);
      const inPage = performance.now() - started;
      void document.body.offsetHeight;
      const laidOut = performance.now() - started;
      requestAnimationFrame(() => {
        const elapsed = performance.now() - started;
        copy.remove();
        done({ inPage, laidOut, elapsed });
      });
    });`);
}

/** Milliseconds the replica takes to answer `sql` in the page, and how SQLite runs it. */
function readRows(session: Session, sql: string): Promise<{ elapsed: number; rows: number; plan: string[] }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const { query } = window.__TAVRIN_AUTOMATION__;
    (async () => {
      const started = performance.now();
      const rows = await query(arguments[0]);
      const elapsed = performance.now() - started;
      const plan = await query('EXPLAIN QUERY PLAN ' + arguments[0]);
      return { elapsed, rows: rows.length, plan: plan.map((step) => step.detail) };
    })().then(done, (error) => done({ elapsed: NaN, rows: 0, plan: [String(error)] }));`, sql);
}

/** Milliseconds from a title changed on the server to the row showing it. */
async function changeToRow(session: Session, tenantId: string, id: string): Promise<number[]> {
  await session.execute(`
    window.__benchTitles = [];
    new MutationObserver(() => {
      const title = document.querySelector('.feed-row[data-item="' + arguments[0] + '"] .feed-row-title')?.textContent;
      window.__benchTitles.push({ at: Date.now(), title });
    }).observe(document.querySelector('.feed-list'), { childList: true, characterData: true, subtree: true });`, id);
  const delays: number[] = [];
  for (let n = 0; n < samples; n++) {
    const title = `Mesure ${n} ${Date.now()}`;
    const sent = Date.now();
    await putServerRow('actionable_items', { id, tenant_id: tenantId, title });
    const seen = await waitFor(
      () => session.execute<number | null>(`return (window.__benchTitles.find((c) => c.title === arguments[0]) ?? {}).at ?? null;`, title),
      'the new title in its row',
    );
    delays.push(seen! - sent);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return delays;
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, benchUser, demoPassword);
    await waitFor(async () => (await listedRows(session)) >= 200, 'the first 200 rows of the feed', 600000);
    await syncSettled(session);
    const tenantId = (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;

    for (const [what, sql] of [['feed', feedSql], ['open incidents', OPEN_INCIDENTS_SQL]] as const) {
      const reads: number[] = [];
      let last = await readRows(session, sql);
      for (let n = 0; n < samples; n++) reads.push((last = await readRows(session, sql)).elapsed);
      const read = summary(reads);
      console.log(`${what} statement read from the replica (${last.rows} rows, ${samples} samples): median ${ms(read.median)}, p95 ${ms(read.p95)}`);
      console.log(`  plan: ${last.plan.join(' / ')}`);
    }

    // The page clock's tick: the smallest step between successive readings, within 50 ms.
    const tick = await session.execute<number>(`
      let last = performance.now(), step = Infinity;
      const end = last + 50;
      for (let now = last; now < end; now = performance.now()) if (now > last) { step = Math.min(step, now - last); last = now; }
      return step;`);
    const opens: Opening[] = [];
    const clones: Drawing[] = [];
    for (let n = 0; n < samples; n++) {
      opens.push(await openFeed(session));
      clones.push(await clonedRows(session));
    }
    const of = (drawings: Drawing[], stage: keyof Drawing) => summary(drawings.map((d) => d[stage]));
    const stages = (drawings: Drawing[]) =>
      (['inPage', 'laidOut', 'elapsed'] as const)
        .map((stage) => `${{ inPage: 'in the page', laidOut: 'laid out', elapsed: 'next frame' }[stage]} ${ms(of(drawings, stage).median)} / ${ms(of(drawings, stage).p95)}`)
        .join(', ');
    const drawn = opens.map((o) => o.drawn).join('/');
    const waited = opens.filter((o) => o.read).length;
    console.log(`feed opened again → ${drawn} rows in sight of 200 drawn (${samples} samples, ${waited} waited for the replica), median / p95: ${stages(opens)}`);
    console.log(`same styled rows cloned into the page, median / p95: ${stages(clones)}`);
    // Both sides read off the same clock the same way; a clock of a millisecond rounds each
    // median to a whole one, so the figure compares the medians placed within their tick.
    const laidOut = (drawings: Drawing[]) => tickedMedian(drawings.map((d) => d.laidOut), tick);
    const open = laidOut(opens);
    const clone = laidOut(clones);
    const ratio = open / clone;
    console.log(
      `  feed / cloned rows, laid out: ${ratio.toFixed(2)}x (medians within the clock's ${ms(tick)} tick: ${ms(open)} / ${ms(clone)}; ` +
        `whole-tick medians: ${(of(opens, 'laidOut').median / of(clones, 'laidOut').median).toFixed(2)}x); ` +
        `to the next frame: ${(of(opens, 'elapsed').median / of(clones, 'elapsed').median).toFixed(2)}x`,
    );
    reportGoal({
      key: '7',
      figure: `${ratio.toFixed(2)}× (laid out: median ${ms(open)})`,
      anchor: `styled rows cloned: median ${ms(clone)}`,
      met: ratio <= 1.5,
    });

    const id = await session.execute<string>(`return document.querySelector('.feed-row').getAttribute('data-item');`);
    const original = await serverRow('actionable_items', id);
    try {
      const delay = summary(await changeToRow(session, tenantId, id));
      console.log(
        `server change → redrawn row (${samples} samples): median ${delay.median} ms, p95 ${delay.p95} ms ` +
          `(floor: the 30 ms grouping; ratio to floor: median ${(delay.median / 30).toFixed(1)}x)`,
      );
    } finally {
      if (original) await putServerRow('actionable_items', { id, tenant_id: tenantId, title: original.title });
    }
  } finally {
    await run.stop(true);
  }
}

await main();
