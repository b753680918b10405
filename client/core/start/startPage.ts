import { SESSION_KEY, SESSION_TOKEN_ENTRY, THEME_KEY, WAITING_KEY } from './keys';

// The start page runs this as a classic script at the top of its head, before its body is
// read (vite.config.ts builds it on its own, with nothing but this file and keys.ts): the
// client's script takes some 30 ms to load, and what the first frame shows, and the reads
// a restored session waits for, must not wait for it. The page names the client's script
// to this one, which runs it once the first frame has shown the signed-out view: the web
// view would otherwise run it first, and draw nothing until it has.

/** How long the client's script waits for the first frame at most: a hidden window draws none. */
export const FIRST_FRAME_LIMIT_MS = 250;

/** The host's log level Info (see log.ts). */
const INFO = 3;

/** The record the client writes to the host log when its window first shows the page. */
export function startRecord(): string {
  return `TAVRIN started — ${navigator.userAgent}`;
}

/** The credential-store reads begun for a stored session, before the client's code had loaded. */
export interface StartReads {
  userId: string;
  /** The store's answer for the session token; null when the record carries its own. */
  token: Promise<unknown> | null;
  /** The store's answer for the user's database key. */
  key: Promise<unknown>;
}

/** What the start page's script did for the client. */
export interface StartPage {
  /** The start-up record is written at the first frame; the client does not write it. */
  recorded: boolean;
  reads?: StartReads;
}

declare global {
  interface Window {
    __TAVRIN_START__?: StartPage;
  }
}

/**
 * What the first frame shows in place of the signed-out view drawn into the start page:
 * "signed-out" when it is the view the client draws first (no stored session, no unsent
 * work waiting), "pending" when the client draws something else and the view stays hidden.
 */
export type FirstView = 'signed-out' | 'pending';

function stored(name: string): string | null {
  try {
    return localStorage.getItem(name);
  } catch {
    return null;
  }
}

// The user of the stored record, by the rules the session restore reads it with.
function storedUser(): { userId: string; token: unknown } | null {
  try {
    const value: unknown = JSON.parse(stored(SESSION_KEY) ?? 'null');
    if (typeof value !== 'object' || value === null) return null;
    const { userId, token } = value as { userId?: unknown; token?: unknown };
    return typeof userId === 'string' && userId !== '' ? { userId, token } : null;
  } catch {
    return null;
  }
}

// Once the first frame is drawn (in a task after it), or after FIRST_FRAME_LIMIT_MS.
function afterFirstFrame(frame: () => void, after: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    after();
  };
  const timer = setTimeout(once, FIRST_FRAME_LIMIT_MS);
  requestAnimationFrame(() => {
    frame();
    setTimeout(() => {
      clearTimeout(timer);
      once();
    }, 0);
  });
}

/**
 * Before the page's body is read: the stored theme on the document, which first view the
 * page shows, the credential-store reads of a stored session begun; at the first frame the
 * start-up record written; the client's script `entry` run after that frame when it shows
 * the signed-out view, else at once. A failure of the client's script is reported as the
 * page's own; nothing else throws.
 */
export function startPage(entry: string | undefined): void {
  const root = document.documentElement;
  root.dataset.theme = stored(THEME_KEY) === 'light' ? 'light' : 'dark';
  const user = storedUser();
  // Any waiting work the login view would list; what it cannot read it lists as none, and
  // then draws afresh what this script hid.
  const waiting = stored(WAITING_KEY);
  const firstView: FirstView = user === null && (waiting === null || waiting === '[]') ? 'signed-out' : 'pending';
  root.dataset.firstView = firstView;

  const bridge = window.__TAVRIN__;
  if (bridge) {
    const load = (keyId: string) => bridge.invoke('load_db_key', { keyId }).catch(() => null);
    const start: StartPage = { recorded: true };
    if (user !== null) {
      const legacyToken = typeof user.token === 'string' && user.token !== '';
      start.reads = { userId: user.userId, token: legacyToken ? null : load(SESSION_TOKEN_ENTRY), key: load(user.userId) };
    }
    Object.defineProperty(window, '__TAVRIN_START__', { value: start, configurable: true });
  }
  const run = () => {
    if (entry) import(/* @vite-ignore */ entry).catch((error: unknown) => reportError(error));
  };
  // With the signed-out view hidden the first frame has nothing to show before the client's
  // script has run: it runs at once.
  if (firstView === 'pending') run();
  afterFirstFrame(
    () => bridge?.invoke('plugin:log|log', { level: INFO, message: startRecord() }).catch(() => undefined),
    () => {
      if (firstView === 'signed-out') run();
    },
  );
}

/**
 * The reads the start page began for `userId`, once: null when it began none, or for another
 * user (the record changed meanwhile), or when they were taken already.
 */
export function takeStartReads(userId: string): StartReads | null {
  const start = window.__TAVRIN_START__;
  const reads = start?.reads;
  if (!start || !reads) return null;
  delete start.reads;
  return reads.userId === userId ? reads : null;
}

/** Whether the start page writes the start-up record itself. */
export function startRecordWritten(): boolean {
  return window.__TAVRIN_START__?.recorded === true;
}
