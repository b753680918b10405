// The feed opened again in the real program, as the feed and engine benchmarks time it:
// from entering its route to the frame after its rows in sight are in the page.

import type { Session } from '../../e2e/lib/webdriver.ts';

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

export function openFeed(session: Session): Promise<Opening> {
  return session.executeAsync<Opening>(`
    const done = arguments[arguments.length - 1];
    const full = () => ${LISTED} >= 200;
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
      let read = false;
      const finish = (inPage) => requestAnimationFrame(() =>
        done({ elapsed: performance.now() - started, inPage, drawn: document.querySelectorAll('.feed-row').length, read }));
      const observer = new MutationObserver(() => {
        if (document.querySelector('.feed-loading')) read = true;
        if (!full()) return;
        observer.disconnect();
        finish(performance.now() - started);
      });
      observer.observe(document.body, { childList: true, subtree: true });
      location.hash = '/feed';
    });`);
}
