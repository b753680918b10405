import { insideHost } from '../bridge';
import { watchQuery, type Row } from '../live';
import { currentSyncStatus } from '../sync';
import { showNotification, windowHasFocus, listenForClicks } from './host';
import { notificationsEnabled } from './setting';
import { alertSources, type AlertSource, type Notice } from './sources';
import { noticeTracker } from './tracker';

/** Clicks awaited at most; older notifications lead nowhere once clicked. */
const MAX_TARGETS = 64;
/** Rows of one batch told one by one; the rest in one summary, so a large sync never floods the desktop. */
export const MAX_NOTICES_PER_BATCH = 3;

// Names one watch among all those of every page this program showed: the desktop keeps a
// notification after its user signed out, or after a reload, and its click must not lead
// to a row another watch now calls by the same serial.
function watchName(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(6));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** The replica has finished a sync: what is in it now was already there. */
const replicaSynced = () => currentSyncStatus().lastSyncedAt !== undefined;

/** What the alerts read; tests give their own. */
export interface AlertInputs {
  sources: readonly AlertSource[];
  watch: typeof watchQuery;
  synced: () => boolean;
}

/**
 * While `userId` is signed in: a notification for each new row of every alert source,
 * when the window is in the background and the user's switch is on; a click on it shows
 * the row. Return the function that stops it all.
 */
export function watchAlerts(userId: string, inputs: Partial<AlertInputs> = {}): () => void {
  const { sources = alertSources(), watch = watchQuery, synced = replicaSynced } = inputs;
  if (!insideHost()) return () => undefined;
  // The host hears an opaque target; which row it stands for stays here. A summary's
  // target stands for no row (`rowId` null).
  const targets = new Map<string, { source: AlertSource; rowId: string | null }>();
  const name = watchName();
  let serial = 0;
  let stopped = false;

  const tell = async (source: AlertSource, { title, body }: Notice, rowId: string | null) => {
    const target = `${source.id}:${name}:${++serial}`;
    targets.set(target, { source, rowId });
    if (targets.size > MAX_TARGETS) targets.delete(targets.keys().next().value as string);
    await showNotification(title, body, target);
  };

  const announce = async (source: AlertSource, rows: Row[]) => {
    if (!notificationsEnabled(userId) || (await windowHasFocus())) return;
    const oneByOne = rows.length > MAX_NOTICES_PER_BATCH ? rows.slice(0, MAX_NOTICES_PER_BATCH - 1) : rows;
    for (const row of oneByOne) {
      if (stopped) return;
      await tell(source, source.notice(row), String(row.id));
    }
    const rest = rows.length - oneByOne.length;
    if (rest > 0 && !stopped) await tell(source, source.summary(rest), null);
  };

  const stops = sources.map((source) => {
    const tracker = noticeTracker<Row & { id: string }>();
    return watch<Row & { id: string }>(source.sql, [], (state) => {
      if (state.state !== 'ready') return;
      const fresh = tracker.next(state.rows, synced());
      if (fresh.length > 0)
        announce(source, fresh).catch((error: unknown) => console.warn('[tavrin] notification not shown:', String(error)));
    });
  });

  let stopClicks: (() => void) | undefined;
  listenForClicks((target) => {
    const found = stopped ? undefined : targets.get(target);
    if (found?.rowId === null) found.source.openAll();
    else if (found) found.source.open(found.rowId);
  }).then(
    (stop) => (stopped ? stop() : (stopClicks = stop)),
    (error: unknown) => console.warn('[tavrin] notification clicks not heard:', String(error)),
  );

  return () => {
    stopped = true;
    for (const stop of stops) stop();
    stopClicks?.();
  };
}
