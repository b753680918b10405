import type { Run } from '../../e2e/lib/harness.ts';
import { demoPassword, failRoute } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView, type Counts } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';

/** Waits until the status bar has said "Connecté" for three seconds: the first sync is over. */
export async function syncSettled(session: Session, timeoutMs = 900000): Promise<void> {
  let since = Date.now();
  await waitFor(async () => {
    const word = await session.execute<string>(`return document.querySelector('.status-sync')?.textContent ?? '';`);
    if (word !== 'Connecté') since = Date.now();
    return Date.now() - since >= 3000;
  }, 'the first synchronisation to end', timeoutMs);
}

const synced = (c: Counts) => c.items + c.leases + c.payments + c.events;

/** Rows in the replica once the count has stood still for two seconds, and when it last changed. */
export async function settledRows(session: Session, timeoutMs: number): Promise<{ rows: number; at: number }> {
  let last = -1;
  let since = Date.now();
  let at = Date.now();
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const counts = await readCounts(session);
    const rows = counts ? synced(counts) : -1;
    if (rows !== last) {
      last = rows;
      since = Date.now();
      at = since;
    } else if (rows > 0 && Date.now() - since >= 2000) {
      return { rows, at };
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`the replica did not settle within ${timeoutMs} ms (last count ${last})`);
}

// The page notes when the login form is submitted and when the signed-in layout's status
// bar first appears: the session is then stored and the first sync connection starts.
const markSignIn = `
  window.__benchSignIn = {};
  document.addEventListener('submit', () => { window.__benchSignIn.submitted ??= Date.now(); }, true);
  const noteLayout = () => {
    if (window.__benchSignIn.signedIn === undefined && document.querySelector('footer.status-bar')) window.__benchSignIn.signedIn = Date.now();
  };
  new MutationObserver(noteLayout).observe(document.documentElement, { childList: true, subtree: true });
  noteLayout();`;

export interface FirstSync {
  rows: number;
  signInSeconds: number;
  /** From the signed-in layout (session stored, sync started) to the last row counted. */
  seconds: number;
}

/**
 * Signs `user` in from the login view and waits for the replica to settle: the sign-in's
 * seconds, then the rows and seconds from the signed-in layout to the last row counted. A
 * plain replica when `plain` (the key service refuses once).
 */
export async function initialSync(run: Run, user: string, plain: boolean): Promise<FirstSync> {
  const { session } = run;
  if (plain) await failRoute('api', '/api/v1/sync/db-key', 503);
  await waitFor(() => session.find('input[type=email]'), 'the login view');
  await session.execute(markSignIn);
  await signInThroughView(session, user, demoPassword);
  const marks = await waitFor(
    () => session.execute<{ submitted?: number; signedIn?: number }>('return window.__benchSignIn.signedIn ? window.__benchSignIn : null;'),
    'the signed-in layout',
    60000,
  );
  const { rows, at } = await settledRows(session, 600000);
  return { rows, signInSeconds: (marks.signedIn! - marks.submitted!) / 1000, seconds: (at - marks.signedIn!) / 1000 };
}
