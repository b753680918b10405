// A month of 500 calendar entries in the real program: from the answer reaching the view to
// the frame after the grid holds its chips. Goal: 50 ms at most.

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { medianAndP95 } from '../lib/stats.ts';

const user = 'sophie.bernard@martin-immobilier.test';
const rounds = Number(process.env.TAVRIN_BENCH_ROUNDS ?? 20);
const entries = 500;

interface Drawn { elapsed: number; chips: number }

/**
 * Steps one month (forward or back) and answers the view's request with `entries` entries
 * spread over that month, made in the page: only the drawing is timed, from the answer's
 * arrival in the view to the frame after the chips are in the grid.
 */
function drawMonth(session: Session, forward: boolean): Promise<Drawn> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const [count, forward] = [arguments[0], arguments[1]];
    const api = window.__TAVRIN_AUTOMATION__.api;
    const get = api.get;
    let arrived;
    api.get = (path) => {
      api.get = get;
      const start = new Date(decodeURIComponent(/start=([^&]*)/.exec(path)[1]));
      const first = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 7);
      const answer = Array.from({ length: count }, (_, i) => {
        const at = new Date(first.getFullYear(), first.getMonth(), 1 + (i % 28), 8 + (i % 10), (i * 7) % 60);
        return { id: 'bench-' + i, occurred_at: at.toISOString(), payload: i % 9 ? { title: 'Entrée ' + i, start: at.toISOString(), color: i % 4 ? '#2563eb' : undefined } : null };
      });
      return Promise.resolve().then(() => { arrived = performance.now(); return answer; });
    };
    const grid = document.querySelector('.calendar-view');
    const observer = new MutationObserver(() => {
      if (arrived === undefined || !document.querySelector('.calendar-chip')) return;
      observer.disconnect();
      requestAnimationFrame(() => done({ elapsed: performance.now() - arrived, chips: document.querySelectorAll('.calendar-chip').length }));
    });
    observer.observe(grid, { childList: true, subtree: true });
    document.querySelector(forward ? 'button[aria-label="Mois suivant"]' : 'button[aria-label="Mois précédent"]').click();`,
    entries, forward);
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, user, demoPassword);
    await session.execute(`location.hash = '/calendar';`);
    await waitFor(() => session.execute<boolean>(`return document.querySelector('.calendar-chip') !== null;`), 'the calendar', 60000);
    const drawn: Drawn[] = [];
    for (let round = 0; round < rounds; round++) drawn.push(await drawMonth(session, round % 2 === 0));
    console.log(`month of ${entries} entries, answer in the view → grid drawn: ${medianAndP95(drawn.map((d) => d.elapsed))} (${drawn.length} samples, ${drawn[0]?.chips} chips each; goal 50 ms)`);
  } finally {
    await run.stop(true);
  }
}

await main();
