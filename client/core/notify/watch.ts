import { insideHost } from '../bridge';
import { watchQuery, type Row } from '../live';
import { currentSyncStatus } from '../sync';
import { showNotification, windowHasFocus, listenForClicks } from './host';
import { notificationsEnabled } from './setting';
import { alertSources, type AlertSource } from './sources';
import { noticeTracker } from './tracker';

/** Clicks awaited at most; older notifications lead nowhere once clicked. */
const MAX_TARGETS = 64;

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
  // The host hears an opaque target; which row it stands for stays here.
  const targets = new Map<string, { source: AlertSource; rowId: string }>();
  let serial = 0;
  let stopped = false;

  const announce = async (source: AlertSource, rows: Row[]) => {
    if (!notificationsEnabled(userId) || (await windowHasFocus())) return;
    for (const row of rows) {
      if (stopped) return;
      const { title, body } = source.notice(row);
      const target = `${source.id}:${++serial}`;
      targets.set(target, { source, rowId: String(row.id) });
      if (targets.size > MAX_TARGETS) targets.delete(targets.keys().next().value as string);
      await showNotification(title, body, target);
    }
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
    const found = targets.get(target);
    if (found) found.source.open(found.rowId);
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
