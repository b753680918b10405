// The feed in the real program: how long its 200 rows take to be read from the replica, how
// long the rows in sight take to draw when the feed is opened again, against raw DOM
// insertion of the same rows in the same page, and how long a change made on the server
// takes to show in its row, against the 30 ms grouping of live queries.

import { OPEN_INCIDENTS_SQL } from '../../client/modules/acme-astreinte/incidents.ts';
import { feedQuery } from '../../client/modules/feed/query.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { signInThroughView, storedSession } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { listedRows, openFeed, type Opening } from '../lib/feed-opening.ts';
import { syncSettled } from '../lib/sync.ts';
import { ms, summary } from '../lib/stats.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);

const feedSql = feedQuery('all', 'priority');

/** The same rows built by hand and put in the page, to the next frame: the floor of drawing them. */
function rawRows(session: Session): Promise<number> {
  return session.executeAsync<number>(`
    const done = arguments[arguments.length - 1];
    const texts = [...document.querySelectorAll('.feed-row')].map((row) => row.innerText.split('\\n'));
    const started = performance.now();
    const list = document.createElement('ul');
    for (const lines of texts) {
      const item = document.createElement('li');
      for (const line of lines) item.appendChild(document.createElement('div')).textContent = line;
      list.appendChild(item);
    }
    document.body.appendChild(list);
    void list.offsetHeight;
    requestAnimationFrame(() => {
      const elapsed = performance.now() - started;
      list.remove();
      done(elapsed);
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

    const opens: Opening[] = [];
    const raws: number[] = [];
    for (let n = 0; n < samples; n++) {
      opens.push(await openFeed(session));
      raws.push(await rawRows(session));
    }
    const open = summary(opens.map((o) => o.elapsed));
    const inPage = summary(opens.map((o) => o.inPage));
    const raw = summary(raws);
    const drawn = opens.map((o) => o.drawn).join('/');
    const waited = opens.filter((o) => o.read).length;
    console.log(
      `feed opened again → ${drawn} rows in sight of 200 drawn (${samples} samples, ${waited} waited for the replica): ` +
        `first ${ms(opens[0]!.elapsed)}, median ${ms(open.median)}, p95 ${ms(open.p95)}; ` +
        `of which route change → rows in the page (before layout and paint): median ${ms(inPage.median)}, p95 ${ms(inPage.p95)}`,
    );
    console.log(`same rows as raw DOM: median ${ms(raw.median)}, p95 ${ms(raw.p95)}; ratio feed / raw DOM: ${(open.median / raw.median).toFixed(1)}x`);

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
