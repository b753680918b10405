// Long lists in the real program with the large organisation: the accounting journal's
// fullest month (about 4 000 entries) and a documents folder of 10 000 files.
// - Opening: from the view's answer (parsed, as the API facade hands it over) to the frame
//   after the rows in sight are in the page, and to that frame painted. Goal: 50 ms at most.
// - Scrolling: the list moved at every frame, 120 frames, by a wheel's notch and by a whole
//   screen (a fling); the time between frames, the rendering work of each frame (from its
//   start to its paint), and the time from the scroll event to the rows of the new place in
//   the page. Goal: p95 of 16 ms at most.
// Each against its floor in the same page: the same rows put in the page by hand, and as many
// plain rows all in the page scrolled alike (what the browser alone costs on this machine).

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { median, medianAndP95, ms, percentile } from '../lib/stats.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 10);
const documents = Number(process.env.TAVRIN_BENCH_DOCUMENTS ?? 10000);
/** The folder sandbox/src/seed/bulk-documents.ts fills. */
const bulkFolder = 'Archives numérisées';
const scrollFrames = 120;

const line = (what: string, values: number[]) => `${what}: ${medianAndP95(values)}`;


interface Opening {
  /** From the answer handed to the view to the rows in the page (before layout and paint). */
  inPage: number;
  /** From the answer to the next frame, and to that frame painted. */
  frame: number;
  painted: number;
  /** From the request leaving to its answer handed over: the service and the bridge. */
  request: number;
  drawn: number;
}

/**
 * Runs `start` (which makes the view ask for `path`) and times the view's answer to its rows
 * (`rows`, a selector) in the page. The facade's `get` is the view's own road to the service;
 * it is wrapped only to mark when the request leaves and when its answer comes back.
 */
function opening(session: Session, path: string, rows: string, start: string): Promise<Opening> {
  return session.executeAsync<Opening>(`
    const done = arguments[arguments.length - 1];
    const [path, rows] = arguments;
    const api = window.__TAVRIN_AUTOMATION__.api;
    const get = api.get;
    const marks = {};
    api.get = (asked) => {
      if (asked !== path) return get(asked);
      marks.sent = performance.now();
      return get(asked).then((answer) => {
        marks.answered = performance.now();
        return answer;
      });
    };
    const observer = new MutationObserver(() => {
      if (marks.answered === undefined || !document.querySelector(rows)) return;
      observer.disconnect();
      api.get = get;
      const inPage = performance.now();
      requestAnimationFrame(() => {
        const frame = performance.now();
        setTimeout(() => done({
          inPage: inPage - marks.answered, frame: frame - marks.answered, painted: performance.now() - marks.answered,
          request: marks.answered - marks.sent, drawn: document.querySelectorAll(rows).length,
        }));
      });
    });
    observer.observe(document.body, { childList: true, subtree: true });
    ${start}`, path, rows);
}

interface Scrolling {
  /** Between the starts of consecutive frames. */
  intervals: number[];
  /** From the start of a frame (its scroll event, when it has one) to its paint. */
  rendering: number[];
  /** From a scroll event to the rows of the new place in the page. */
  rowsIn: number[];
  /** Rows in the page at the end, and the last of them. */
  drawn: number;
  reached: number;
  /** Frames whose view, once painted, showed a gap instead of rows at its top, middle or bottom. */
  gaps: number;
}

/** A mouse wheel's notch, in CSS pixels; `null` for a whole screen (a fling). */
type Step = number | null;

/** Moves `box` down by `step` at every frame from the top, `scrollFrames` times. */
function scrolling(session: Session, box: string, rows: string, step: Step): Promise<Scrolling> {
  return session.executeAsync<Scrolling>(`
    const done = arguments[arguments.length - 1];
    const [selector, rows, frames, by] = arguments;
    const box = document.querySelector(selector);
    const result = { intervals: [], rendering: [], rowsIn: [], gaps: 0 };
    let scrolledAt = null, began = null;
    // Captured on the document, before the view's own handler draws the rows.
    const onScroll = (event) => {
      if (event.target !== box) return;
      scrolledAt = performance.now();
      began ??= scrolledAt;
    };
    document.addEventListener('scroll', onScroll, true);
    const observer = new MutationObserver(() => {
      if (scrolledAt === null) return;
      result.rowsIn.push(performance.now() - scrolledAt);
      scrolledAt = null;
    });
    observer.observe(box, { childList: true, subtree: true });
    box.scrollTop = 0;
    let last = null, n = 0;
    // The scroll lands between frames, as the wheel's does: the next frame's scroll event draws it.
    const step = () => {
      const now = performance.now();
      if (last !== null) result.intervals.push(now - last);
      last = now;
      // The frame's work starts at its scroll event when there is one.
      const start = began ?? now;
      setTimeout(() => {
        result.rendering.push(performance.now() - start);
        began = null;
        // What the box shows now: a row at its top, middle and bottom, or a gap left by the window.
        const r = box.getBoundingClientRect();
        const head = box.querySelector('thead')?.getBoundingClientRect().height ?? 0;
        const seen = [r.top + head + 4, (r.top + r.bottom) / 2, r.bottom - 4].map((y) => document.elementFromPoint(r.left + 24, y)?.closest('tr'));
        if (n > 1 && seen.some((row) => !row || !row.matches(rows + '[data-row]')) && box.scrollTop + box.clientHeight < box.scrollHeight - 40) result.gaps++;
        if (n++ === frames) {
          setTimeout(() => {
            observer.disconnect();
            document.removeEventListener('scroll', onScroll, true);
            const placed = [...document.querySelectorAll(rows + '[data-row]')].map((row) => Number(row.dataset.row));
            done({ ...result, drawn: placed.length, reached: Math.max(...placed) });
          }, 100);
          return;
        }
        box.scrollTop += by ?? box.clientHeight;
        requestAnimationFrame(step);
      });
    };
    // Let the page settle after the opening before the first frame counts.
    setTimeout(() => requestAnimationFrame(step), 300);`, box, rows, scrollFrames, step);
}

/**
 * The floors, in the same page: the rows in sight of `box` copied by hand into a plain table
 * over it, to the frame painted (what drawing those rows costs the browser alone); then as
 * many plain rows as the scrolling passes over, all in the page, scrolled the same way (what
 * scrolling costs the browser when nothing has to be drawn anew).
 */
async function floors(session: Session, box: string, rows: string, count: number, step: Step): Promise<{ drawn: number[]; scroll: Scrolling }> {
  const drawn: number[] = [];
  for (let n = 0; n < samples; n++) {
    drawn.push(await session.executeAsync<number>(`
      const done = arguments[arguments.length - 1];
      const [selector, rows] = arguments;
      const box = document.querySelector(selector);
      const html = [...box.querySelectorAll(rows)].map((row) => row.outerHTML).join('');
      const started = performance.now();
      const floor = document.createElement('div');
      floor.className = box.className;
      const rect = box.getBoundingClientRect();
      Object.assign(floor.style, { position: 'fixed', left: rect.left + 'px', top: rect.top + 'px', width: rect.width + 'px', height: rect.height + 'px', zIndex: 50, background: 'var(--color-bg0)' });
      floor.innerHTML = '<table class="' + box.querySelector('table').className + '"><tbody>' + html + '</tbody></table>';
      document.body.append(floor);
      requestAnimationFrame(() => setTimeout(() => {
        const elapsed = performance.now() - started;
        floor.remove();
        done(elapsed);
      }));`, box, rows));
  }
  await session.execute(`
    const [selector, rows, count] = arguments;
    const box = document.querySelector(selector);
    const sample = [...box.querySelectorAll(rows)].slice(0, 30);
    const floor = document.createElement('div');
    floor.id = 'bench-floor';
    floor.className = box.className;
    const rect = box.getBoundingClientRect();
    Object.assign(floor.style, { position: 'fixed', left: rect.left + 'px', top: rect.top + 'px', width: rect.width + 'px', height: rect.height + 'px', zIndex: 50, background: 'var(--color-bg0)' });
    const table = document.createElement('table');
    table.className = box.querySelector('table').className;
    const body = table.appendChild(document.createElement('tbody'));
    for (let i = 0; i < count; i++) {
      const row = sample[i % sample.length].cloneNode(true);
      row.dataset.row = String(i);
      body.append(row);
    }
    floor.append(table);
    document.body.append(floor);
    void floor.offsetHeight;`, box, rows, count);
  const scroll = await scrolling(session, '#bench-floor', '#bench-floor tr', step);
  await session.execute(`document.getElementById('bench-floor').remove();`);
  return { drawn, scroll };
}

/** Leave for the on-call view and let it settle, so that only the measured view's work is timed. */
const AWAY = `
  await new Promise((resolve) => {
    location.hash = '/acme/astreinte';
    const drawn = () => !document.querySelector('.page-frame-content table') && document.querySelector('.oncall-list, .centred-view');
    const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
    check();
  });`;

const WHEEL = 120;

/** Opens, then scrolls with the wheel and flings, and prints each against its floor. */
async function measureList(session: Session, what: string, opens: Opening[], box: string, rows: string): Promise<void> {
  console.log(`${what}: ${opens[0]!.drawn} rows drawn at the opening, ${samples} openings`);
  console.log(line('  answer → rows in the page', opens.map((o) => o.inPage)));
  console.log(line('  answer → next frame', opens.map((o) => o.frame)));
  console.log(line('  answer → that frame painted (goal ≤ 50 ms)', opens.map((o) => o.painted)));
  console.log(line('  (request → answer: service, bridge and JSON, not the view)', opens.map((o) => o.request)));
  const frame = 1000 / 60;
  const long = (intervals: number[]) => intervals.filter((interval) => interval > frame * 1.5).length;
  for (const step of [WHEEL, null] as Step[]) {
    const scroll = await scrolling(session, box, rows, step);
    const floor = await floors(session, box, rows + '[data-row]', scroll.reached + 40, step);
    if (step === WHEEL) {
      console.log(line('    floor: the same rows put in the page by hand → painted', floor.drawn));
      console.log(`    answer → painted / floor, medians: ${(median(opens.map((o) => o.painted)) / median(floor.drawn)).toFixed(2)}x`);
    }
    console.log(`  scrolled by ${step === null ? 'a screen' : `${step} px`} at each of ${scrollFrames} frames, down to row ${scroll.reached}; ${scroll.drawn} rows in the page at the end`);
    console.log(line('    frame start → its paint (goal p95 ≤ 16 ms)', scroll.rendering));
    console.log(line('      floor: the same rows all in the page, plain, scrolled alike', floor.scroll.rendering));
    console.log(line('    scroll event → the new rows in the page', scroll.rowsIn));
    console.log(`    frames painted with a gap in sight instead of rows: ${scroll.gaps} of ${scrollFrames}`);
    console.log(`    between frames: ${medianAndP95(scroll.intervals)}, max ${ms(percentile(scroll.intervals, 100))}; ${long(scroll.intervals)} of ${scroll.intervals.length} longer than 1.5 frames of 60 Hz`);
    console.log(`      floor: ${medianAndP95(floor.scroll.intervals)}, max ${ms(percentile(floor.scroll.intervals, 100))}; ${long(floor.scroll.intervals)} longer than 1.5 frames`);
    console.log(`      between frames / floor, p95: ${(percentile(scroll.intervals, 95) / percentile(floor.scroll.intervals, 95)).toFixed(2)}x`);
  }
}

async function journal(session: Session): Promise<void> {
  // The fullest of the twelve months the journal offers.
  const months = await session.executeAsync<{ month: string; entries: number }[]>(`
    const done = arguments[arguments.length - 1];
    const api = window.__TAVRIN_AUTOMATION__.api;
    const options = [...document.querySelectorAll('.accounting-month option')].map((o) => o.value);
    Promise.all(options.map((month) => api.get('/api/v1/modules/accounting/journal?month=' + month)
      .then((j) => ({ month, entries: j.entries.length })))).then(done, (e) => done([{ month: String(e), entries: -1 }]));`);
  const fullest = months.reduce((a, b) => (b.entries > a.entries ? b : a));
  const other = months.reduce((a, b) => (b.entries < a.entries ? b : a));
  console.log(`journal: months ${months.map((m) => `${m.month} ${m.entries}`).join(', ')}`);
  // The organisation is seeded once per sandbox state: another benchmark may have seeded it first with fewer leases.
  if (fullest.entries < 3000) console.log(`  note: the fullest month holds ${fullest.entries} entries, not about 4 000: the large organisation was seeded before with fewer leases`);
  const choose = (month: string) => `
    const select = document.querySelector('.accounting-month');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, ${JSON.stringify(month)});
    select.dispatchEvent(new Event('change', { bubbles: true }));`;
  const path = (month: string) => `/api/v1/modules/accounting/journal?month=${month}`;
  const opens: Opening[] = [];
  for (let n = 0; n < samples; n++) {
    // From another month, shown and settled, to the fullest one.
    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      (async () => {
        ${choose(other.month)}
        await new Promise((resolve) => {
          const check = () => (!document.querySelector('.accounting-loading') ? setTimeout(resolve, 300) : requestAnimationFrame(check));
          check();
        });
      })().then(done);`);
    opens.push(await opening(session, path(fullest.month), '.accounting-journal tbody tr[data-row]', choose(fullest.month)));
  }
  await measureList(session, `journal of ${fullest.month}, ${fullest.entries} entries`, opens, '.accounting-scroll', '.accounting-journal tbody tr');
}

async function documentsFolder(session: Session): Promise<void> {
  await session.execute(`location.hash = '/documents';`);
  // The folder is chosen once in the side panel; the view keeps it while the user is away.
  await waitFor(() => session.execute<boolean>(`
    const entry = [...document.querySelectorAll('.documents-folder')].find((b) => b.textContent.includes(arguments[0]));
    if (entry) entry.click();
    return entry !== undefined;`, bulkFolder), 'the large folder in the side panel', 60000);
  await waitFor(() => session.execute<boolean>(`return document.querySelectorAll('tr[data-document]').length > 0;`), 'the large folder', 60000);
  const opens: Opening[] = [];
  const path = `/api/v1/documents?folder=${encodeURIComponent(bulkFolder)}`;
  for (let n = 0; n < samples; n++) {
    await session.executeAsync(`const done = arguments[arguments.length - 1]; (async () => { ${AWAY} })().then(done);`);
    opens.push(await opening(session, path, 'tr[data-document]', `location.hash = '/documents';`));
  }
  const listed = await session.executeAsync<number>(`
    const done = arguments[arguments.length - 1];
    window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then((docs) => done(docs.length), () => done(-1));`, path);
  await measureList(session, `documents folder of ${listed} files (${documents} asked)`, opens, '.documents-scroll', 'tr[data-document]');
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, benchUser, demoPassword);
    await syncSettled(session);
    await session.execute(`location.hash = '/accounting/journal';`);
    await waitFor(() => session.execute<boolean>(`return document.querySelector('.accounting-month') !== null && !document.querySelector('.accounting-loading');`), 'the journal', 60000);
    await journal(session);
    await documentsFolder(session);
  } finally {
    await run.stop(true);
  }
}

await main();
