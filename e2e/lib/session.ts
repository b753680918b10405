// Signing in and out through the views, reading the replica through the page's
// automation hook, and looking at what the program keeps on disk and in the credential
// store.

import { execFile } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { program, type Run } from './harness.ts';
import { waitFor, type Session } from './webdriver.ts';

const run = promisify(execFile);

export async function signInThroughView(session: Session, email: string, password: string): Promise<void> {
  // The start page shows its own login view before the client has taken it over (the page
  // then drops its data-first-view mark): what is typed and pressed goes to the client's.
  const field = await waitFor(async () => {
    const taken = await session.execute<boolean>(`return !document.documentElement.hasAttribute('data-first-view');`);
    if (!taken) throw new Error('the start page’s own view, not the client’s yet');
    return session.find('input[type=email]');
  }, 'the login view');
  await session.sendKeys(field, email);
  await session.sendKeys(await session.find('input[type=password]'), password);
  await session.click(await session.find('button[type=submit]'));
}

export interface Counts {
  items: number;
  leases: number;
  payments: number;
  events: number;
  queue: number;
}

const COUNTS_SQL =
  'SELECT (SELECT count(*) FROM actionable_items) AS items, (SELECT count(*) FROM leases) AS leases, ' +
  '(SELECT count(*) FROM rent_payments) AS payments, (SELECT count(*) FROM events) AS events, ' +
  '(SELECT count(*) FROM offline_queue) AS queue';

/** Rows per table in the signed-in user's replica, or null while none is open. */
export async function readCounts(session: Session): Promise<Counts | null> {
  return session.executeAsync<Counts | null>(
    `const done = arguments[arguments.length - 1];
     const automation = window.__TAVRIN_AUTOMATION__;
     if (!automation) return done(null);
     Promise.resolve(arguments[0]).then((sql) => automation.query(sql)).then((rows) => done(rows[0] ?? null), () => done(null));`,
    COUNTS_SQL,
  );
}

export async function waitForCounts(session: Session, accept: (counts: Counts) => boolean, what: string, timeoutMs = 30000): Promise<Counts> {
  let last: Counts | null = null;
  const counts = await waitFor(async () => {
    last = await readCounts(session);
    return last && accept(last) ? last : null;
  }, what, timeoutMs).catch(async (error: unknown) => {
    // What the replica and the status bar said last, for the report of a failed run.
    const bar = await session.execute<string>(`return document.querySelector('.status-bar')?.innerText ?? document.body.innerText.slice(-300);`).catch(() => '?');
    throw new Error(`${(error as Error).message}; last counts ${JSON.stringify(last)}; status bar: ${bar.replace(/\s+/g, ' ')}`);
  });
  return counts as Counts;
}

/** The status bar's waiting count: 0 when it shows none. */
export async function shownWaitingCount(session: Session): Promise<number> {
  const text = await session.execute<string>(`return document.body.innerText;`);
  const found = /(\d+) en attente/.exec(text);
  return found ? Number(found[1]) : 0;
}

export const SIGN_OUT = '[title="Se déconnecter — efface les données locales"]';

export async function signOutThroughRail(session: Session): Promise<void> {
  await session.click(await waitFor(() => session.find(SIGN_OUT), 'the sign-out button'));
}

export const storedSession = (session: Session) => session.execute<string | null>(`return localStorage.getItem('tavrin.session');`);

// The start page keeps its own login view hidden ("pending") while a stored session or unsent
// work may lead elsewhere: it is not shown then, though its fields are in the page.
export const loginViewShown = (session: Session) =>
  session.execute<boolean>(
    `return document.documentElement.dataset.firstView !== 'pending' && document.querySelector('input[type=email]') !== null;`,
  );

/** The rows of one statement on the signed-in user's replica. */
export async function queryInPage(session: Session, sql: string): Promise<unknown[]> {
  const outcome = await session.executeAsync<{ rows?: unknown[]; error?: string }>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.query(arguments[0]).then((rows) => done({ rows }), (e) => done({ error: String(e) }));`,
    sql,
  );
  if (!outcome.rows) throw new Error(`query failed: ${outcome.error}`);
  return outcome.rows;
}

/** Enqueue an intent in the page as a module would. */
export async function enqueueInPage(session: Session, name: string, payload: Record<string, unknown>): Promise<void> {
  const outcome = await session.executeAsync<string | null>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.enqueue(arguments[0], arguments[1]).then(() => done(null), (e) => done(String(e)));`,
    name,
    payload,
  );
  if (outcome !== null) throw new Error(`enqueue failed: ${outcome}`);
}

/** The secret the credential store holds for `account`, or null. */
export async function storedSecret(env: NodeJS.ProcessEnv, account: string): Promise<string | null> {
  try {
    const { stdout } = await run('secret-tool', ['lookup', 'service', 'com.tavrin.app', 'account', account], { env });
    return stdout === '' ? null : stdout;
  } catch {
    return null;
  }
}

/** Every regular file below `dir`. */
export function filesBelow(dir: string): string[] {
  let found: string[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found = found.concat(filesBelow(path));
    else if (entry.isFile()) found.push(path);
  }
  return found;
}

/** The web view's storage folder of a run's home. */
export const webviewData = (home: string) => join(home, '.local/share/com.tavrin.app/webview');
/** Where WebKit keeps the app origin's IndexedDB databases, the replica's pages among them. */
export const indexedDbData = (home: string) => join(webviewData(home), 'data/databases/indexeddb');

// WebKit's storage process may still fold a write-ahead log into its database and remove
// it while the folder is read: a file gone meanwhile counts as empty.
function readOrEmpty(file: string): Buffer {
  try {
    return readFileSync(file);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return Buffer.alloc(0);
    throw error;
  }
}

/** Files below `dir` that contain `text`, in UTF-8 or UTF-16. */
export function filesContaining(dir: string, text: string): string[] {
  const needles = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  return filesBelow(dir).filter((file) => {
    const bytes = readOrEmpty(file);
    return needles.some((needle) => bytes.includes(needle));
  });
}

export const totalSize = (files: string[]) => files.reduce((sum, file) => sum + readOrEmpty(file).length, 0);

/**
 * End the run's program at once, as a crash or a power cut would, then the driver. The
 * program is found by its executable and its home.
 */
export async function killProgram(target: Run): Promise<void> {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== program) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${target.home}`)) continue;
      process.kill(Number(pid), 'SIGKILL');
    } catch {
      // Gone already, or not ours to read.
    }
  }
  await target.stop();
}
