// The feed opened again in the real program, as the feed and engine benchmarks time it:
// from entering its route to the frame after its rows in sight are in the page; and the
// first sync as the status bar tells it. The page-side measures are bench/lib/figures.js,
// which the Windows self-check runs too.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repo } from '../../e2e/lib/paths.ts';
import type { Session } from '../../e2e/lib/webdriver.ts';

const figures = readFileSync(join(repo, 'bench/lib/figures.js'), 'utf8');

// The list draws only the rows in sight; each tells how many rows the list has.
const LISTED = `(document.querySelector('.feed-row')?.getAttribute('aria-setsize') ?? 0) * 1`;
export const listedRows = (session: Session) => session.execute<number>(`return ${LISTED};`);

export interface Opening {
  /** Milliseconds from entering the feed route to the frame after its rows in sight are in the page. */
  elapsed: number;
  /** Milliseconds from entering the route to the rows being in the page: the view's own work, before layout and paint. */
  inPage: number;
  /** Rows in the page then. */
  drawn: number;
  /** Whether the feed waited for its rows ("Chargement…" showed) instead of drawing those kept since it was last shown. */
  read: boolean;
}

/** The feed opened again, measured in the page by bench/lib/figures.js. */
export function openFeed(session: Session): Promise<Opening> {
  return session.executeAsync<Opening>(`${figures}\nopenFeedAgain().then(arguments[arguments.length - 1]);`);
}

/**
 * Starts watching a sign-in in the page (bench/lib/figures.js); `firstSync` then waits for
 * its figures: submit → signed-in layout, layout → "Connecté" held three seconds.
 */
export async function watchFirstSync(session: Session, timeoutMs = 900000) {
  await session.execute(`window.__benchFirstSync = (() => { ${figures}\nreturn watchFirstSync(${Number(timeoutMs)}); })();`);
  return {
    firstSync: () =>
      session.executeAsync<{ signInMs: number; firstSyncMs: number }>(
        'window.__benchFirstSync.then(arguments[arguments.length - 1], (e) => arguments[arguments.length - 1]({ error: String(e) }));',
      ),
  };
}
