// The feed in the real program: how long 200 rows take to draw when the feed is opened,
// against raw DOM insertion of the same rows in the same page, and how long a change made
// on the server takes to show in its row, against the 30 ms grouping of live queries.

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { signInThroughView, storedSession } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
const summary = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: percentile(sorted, 50), p95: percentile(sorted, 95) };
};
const ms = (value: number) => `${value.toFixed(1)} ms`;
const rowCount = (session: Session) => session.execute<number>(`return document.querySelectorAll('.feed-row').length;`);

/** Wait until the status bar has said "Connecté" for three seconds: the first sync is over. */
async function syncSettled(session: Session): Promise<void> {
  let since = Date.now();
  await waitFor(async () => {
    const word = await session.execute<string>(`return document.querySelector('.status-sync')?.textContent ?? '';`);
    if (word !== 'Connecté') since = Date.now();
    return Date.now() - since >= 3000;
  }, 'the first synchronisation to end', 600000);
}

/** Milliseconds from entering the feed route to the frame after its 200th row is in the page. */
function openFeed(session: Session): Promise<number> {
  return session.executeAsync<number>(`
    const done = arguments[arguments.length - 1];
    const full = () => document.querySelectorAll('.feed-row').length >= 200;
    // Leave for the on-call view and let its own query finish, so that only the feed's
    // work falls inside the measure.
    const away = () => new Promise((resolve) => {
      location.hash = '/acme/astreinte';
      const drawn = () => !document.querySelector('.feed-view') && document.querySelector('.oncall-list, .centred-view');
      const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
      check();
    });
    away().then(() => {
      const started = performance.now();
      const finish = () => requestAnimationFrame(() => done(performance.now() - started));
      const observer = new MutationObserver(() => {
        if (!full()) return;
        observer.disconnect();
        finish();
      });
      observer.observe(document.body, { childList: true, subtree: true });
      location.hash = '/feed';
    });`);
}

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
    await waitFor(async () => (await rowCount(session)) >= 200, 'the first 200 rows of the feed', 600000);
    await syncSettled(session);
    const tenantId = (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;

    const opens: number[] = [];
    const raws: number[] = [];
    for (let n = 0; n < samples; n++) {
      opens.push(await openFeed(session));
      raws.push(await rawRows(session));
    }
    const open = summary(opens);
    const raw = summary(raws);
    console.log(`feed opened with 200 rows (${samples} samples): first ${ms(opens[0]!)}, median ${ms(open.median)}, p95 ${ms(open.p95)}`);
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
