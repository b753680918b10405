// A very large organisation's first sync in the real program: the web process's memory
// (sampled from /proc all along), when the synced rows reach the replica's tables, when
// the feed and the on-call view draw them, how long a read waits meanwhile, and the web
// process once the sync is over against its size at the login view. The largest mappings
// of the web process are printed at each stage: they tell which memory grew.

import { readdirSync, readFileSync, rmSync } from 'node:fs';
import { startApp, type Run } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, failRoute } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { reportGoal } from '../lib/goals.mjs';

const benchUser = 'bench@grand-parc.test';
// A plain replica instead of an encrypted one: the database key is refused at sign-in.
const plain = process.env.TAVRIN_BENCH_PLAIN === '1';
const deadline = Number(process.env.TAVRIN_BENCH_DEADLINE ?? 0) * 1000 || Date.now() + 15 * 60_000;
const memoryGoalMiB = 1200 * 1000 * 1000 / 2 ** 20; // 1.2 GB
const drawnGoalMs = 2000;
const afterGoal = 1.6;

const mib = (kib: number) => `${(kib / 1024).toFixed(0)} MiB`;
const left = () => deadline - Date.now() - 30_000;

/** The web processes below the run's driver (WebKit names them so, truncated to 15 characters). */
function webProcesses(driverPid: number): number[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Gone already.
    }
  }
  const below = [driverPid];
  for (let i = 0; i < below.length; i++) for (const [pid, parent] of parents) if (parent === below[i]) below.push(pid);
  return below.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').trim().startsWith('WebKitWebProces');
    } catch {
      return false;
    }
  });
}

/** Resident KiB of the processes; one gone meanwhile counts nothing. */
function resident(pids: number[]): number {
  let kib = 0;
  for (const pid of pids) {
    try {
      kib += Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      // Gone.
    }
  }
  return kib;
}

/** The `count` mappings of the process holding the most resident memory: "size/rss range name". */
function largestMappings(pid: number, count = 4): string[] {
  const maps: { head: string; size: number; rss: number }[] = [];
  let current: { head: string; size: number; rss: number } | null = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    if (/^[0-9a-f]+-[0-9a-f]+ /.test(line)) {
      const [range, , , , , name = '[anon]'] = line.split(/\s+/);
      current = { head: `${range} ${name}`, size: 0, rss: 0 };
      maps.push(current);
    } else if (current && line.startsWith('Size:')) current.size = Number(line.split(/\s+/)[1]);
    else if (current && line.startsWith('Rss:')) current.rss = Number(line.split(/\s+/)[1]);
  }
  return maps.sort((a, b) => b.rss - a.rss).slice(0, count).map((m) => `${mib(m.rss)} resident of ${mib(m.size)}: ${m.head}`);
}

function printMappings(stage: string, pids: number[]): void {
  for (const pid of pids) {
    try {
      console.log(`  largest mappings of web process ${pid}, ${stage}:\n    ${largestMappings(pid).join('\n    ')}`);
    } catch {
      // Gone.
    }
  }
}

// In the page from the signed-in layout on: when the synced tables first change (the
// commit that puts rows in them), when the first sync completes, when the feed's and the
// on-call view's rows are first drawn, and how long a trivial read waits, one at a time.
const watchPage = `
  const marks = window.__memoryBench = { arrived: null, synced: null, drawn: {}, readWaits: [] };
  const noteDrawn = () => {
    if (marks.drawn.feed === undefined && document.querySelector('.feed-row')) marks.drawn.feed = Date.now();
    if (marks.drawn.oncall === undefined && document.querySelector('.oncall-row')) marks.drawn.oncall = Date.now();
  };
  new MutationObserver(noteDrawn).observe(document.documentElement, { childList: true, subtree: true });
  const hook = () => {
    let db;
    try { db = window.__TAVRIN_AUTOMATION__.replica(); } catch { return setTimeout(hook, 20); }
    db.registerListener({
      tablesUpdated: (notice) => {
        if (marks.arrived === null && JSON.stringify(notice).includes('actionable_items')) marks.arrived = Date.now();
      },
      statusChanged: (status) => { if (marks.synced === null && status.hasSynced) marks.synced = Date.now(); },
    });
    const probe = () => {
      const asked = Date.now();
      db.getAll('SELECT 1').then(() => {
        marks.readWaits.push({ asked, waited: Date.now() - asked });
        setTimeout(probe, 500);
      }, () => setTimeout(probe, 500));
    };
    probe();
  };
  hook();`;

interface Marks {
  arrived: number | null;
  synced: number | null;
  drawn: { feed?: number; oncall?: number };
  readWaits: { asked: number; waited: number }[];
}

const marksOf = (session: Session) => session.execute<Marks>('return window.__memoryBench;');

/** The run's time ran out before the stage it was waiting for. */
class TimeUp extends Error {}

/** Until `done` holds or the run's time is up, sample the web processes; return the peak KiB. */
async function sampleUntil(run: Run, done: () => Promise<boolean>, peak: { kib: number; printed: number }): Promise<void> {
  while (!(await done())) {
    if (left() <= 0) throw new TimeUp('the run’s time is up');
    const web = webProcesses(run.driverPid);
    const now = resident(web);
    peak.kib = Math.max(peak.kib, now);
    // Every five seconds, where the memory is.
    if (Date.now() - peak.printed >= 5000 && web[0] !== undefined) {
      peak.printed = Date.now();
      console.log(`  ${new Date().toISOString().slice(11, 19)} web process ${mib(now)}; largest: ${largestMappings(web[0], 2).join('; ')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  const { session } = run;
  try {
    await session.setTimeouts({ script: 600_000 });
    await waitFor(() => session.find('input[type=email]'), 'the login view');
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const web = webProcesses(run.driverPid);
    const login = resident(web);
    console.log(`web process at the login view: ${mib(login)} (${web.length} process${web.length === 1 ? '' : 'es'})`);
    printMappings('at the login view', web);

    if (plain) await failRoute('api', '/api/v1/sync/db-key', 503);
    await signInThroughView(session, benchUser, demoPassword);
    await waitFor(() => session.find('footer.status-bar'), 'the signed-in layout', 60_000);
    const started = Date.now();
    await session.execute(watchPage);
    await session.execute(`window.location.hash = '#/feed';`);

    const peak = { kib: 0, printed: 0 };
    try {
      await duringSync(run, started, login, peak);
    } catch (error) {
      if (!(error instanceof TimeUp)) throw error;
      const minutes = ((Date.now() - started) / 60_000).toFixed(0);
      console.log(`the first sync was not over after ${minutes} min`);
      printMappings('when the time ran out', webProcesses(run.driverPid));
      reportGoal({ key: '5a', figure: `≥ ${(peak.kib / 1024).toFixed(0)} MiB peak (sync not over in ${minutes} min)`, anchor: `login view ${mib(login)}`, met: false });
      reportGoal({ key: '5b', figure: `rows not all drawn in ${minutes} min`, anchor: '', met: false });
    }
    // What a restart with the synced replica builds again: the same home, signed in.
    await run.stop();
    if (left() < 60_000) return rmSync(run.home, { recursive: true, force: true });
    const again = await startApp({ home: run.home });
    try {
      await waitFor(() => again.session.find('.feed-row'), 'the feed after a restart', Math.max(1000, left()));
      await new Promise((resolve) => setTimeout(resolve, 20_000));
      const web = webProcesses(again.driverPid);
      console.log(`web process 20 s after a restart with the synced replica: ${mib(resident(web))}`);
      printMappings('20 s after a restart', web);
    } finally {
      await again.stop(true);
    }
  } catch (error) {
    await run.stop(true).catch(() => undefined);
    throw error;
  }
}

async function duringSync(run: Run, started: number, login: number, peak: { kib: number; printed: number }): Promise<void> {
  const { session } = run;
  let marks = await marksOf(session);
  // The feed first: its rows, then the on-call view opened once they are drawn.
  await sampleUntil(run, async () => (marks = await marksOf(session)).drawn.feed !== undefined, peak);
  const openedOnCall = Date.now();
  await session.execute(`window.location.hash = '#/acme/astreinte';`);
  await sampleUntil(run, async () => (marks = await marksOf(session)).drawn.oncall !== undefined, peak);
  await sampleUntil(run, async () => (marks = await marksOf(session)).synced !== null, peak);
  const synced = marks.synced!;
  const counts = await readCounts(session);
  const rows = counts ? counts.items + counts.leases + counts.payments + counts.events : 0;
  console.log(`${new Date().toISOString().slice(11, 19)} first sync: ${rows} rows in ${((synced - started) / 1000).toFixed(1)} s from the signed-in layout`);
  printMappings('as the first sync ends', webProcesses(run.driverPid));
  const settings = await session.executeAsync<unknown>(
    `const done = arguments[arguments.length - 1];
     const q = (sql) => window.__TAVRIN_AUTOMATION__.query(sql).then((rows) => rows[0]);
     Promise.all(['cache_size', 'page_size', 'page_count', 'journal_mode', 'locking_mode', 'temp_store', 'cache_spill'].map((p) => q('PRAGMA ' + p)))
       .then(done, (error) => done(String(error)));`,
  );
  console.log(`replica connection: ${JSON.stringify(settings)}`);

  const arrived = marks.arrived ?? synced;
  const feedDelay = marks.drawn.feed! - arrived;
  const onCallDelay = marks.drawn.oncall! - Math.max(arrived, openedOnCall);
  const arrivedAt = (arrived - started) / 1000;
  const longestRead = Math.max(0, ...marks.readWaits.filter((r) => r.asked < synced).map((r) => r.waited));
  console.log(
    `rows in the replica's tables ${arrivedAt.toFixed(1)} s into the sync; feed rows drawn ${feedDelay} ms after, ` +
      `on-call rows ${onCallDelay} ms after (opened ${((openedOnCall - started) / 1000).toFixed(1)} s in); ` +
      `longest wait of a read during the sync ${longestRead} ms`,
  );

  await new Promise((resolve) => setTimeout(resolve, 10_000));
  const webAfter = webProcesses(run.driverPid);
  const after = resident(webAfter);
  console.log(`web process: peak ${mib(peak.kib)} during the sync, ${mib(after)} 10 s after it, ${mib(login)} at the login view`);
  printMappings('10 s after the first sync', webAfter);

  const peakMiB = peak.kib / 1024;
  reportGoal({ key: '5a', figure: `${peakMiB.toFixed(0)} MiB peak (${rows} rows)`, anchor: `login view ${mib(login)}`, met: peakMiB < memoryGoalMiB });
  // The rows count only when they reach the tables well before the sync ends.
  const early = arrived - started <= (synced - started) / 2;
  reportGoal({
    key: '5b',
    figure: `feed ${feedDelay} ms, on-call ${onCallDelay} ms after the rows reached the replica (${arrivedAt.toFixed(0)} s into a ${((synced - started) / 1000).toFixed(0)} s sync)`,
    anchor: `longest read wait during the sync ${longestRead} ms`,
    met: early && Math.max(feedDelay, onCallDelay) <= drawnGoalMs,
  });
  reportGoal({ key: '6', figure: `${(after / login).toFixed(2)}× (${mib(after)} after the sync of ${rows} rows)`, anchor: `login view ${mib(login)}`, met: after / login <= afterGoal });
}

await main();
