import { navigate } from '../../core/catalog';
import { valueStore } from '../../core/store';
import type { AlertSource, Notice } from '../../core/notify';
import { categoryLook } from './categories';
import type { FeedItem } from './item';
import { clearChannels, setTab } from './state';

/**
 * What is urgent enough to be told while the window is in the background: items of
 * priority 1 and incidents, while they are still open.
 */
export const ALERTS_SQL =
  "SELECT id, title, category, priority, ai_summary FROM actionable_items WHERE status NOT IN ('DONE', 'AUTO_CLOSED', 'ARCHIVED') " +
  "AND (CAST(priority AS INTEGER) = 1 OR category = 'INCIDENT') ORDER BY updated_at DESC LIMIT 200";

type AlertRow = Pick<FeedItem, 'id' | 'title' | 'category' | 'priority' | 'ai_summary'>;

/** The title, and the category with the summary's first line; the message itself is never shown. */
export function alertNotice(row: AlertRow): Notice {
  const summary = (row.ai_summary ?? '').split(/\r?\n/).find((line) => line.trim() !== '')?.trim();
  const category = categoryLook(row.category).label;
  return {
    title: row.title?.trim() || 'Nouveau signal urgent',
    body: summary ? `${category} — ${summary}` : category,
  };
}

/** The rest of one sync's urgent items, told in one notification. */
export function alertsSummary(count: number): Notice {
  return {
    title: count === 1 ? '1 autre signal urgent' : `${count} autres signaux urgents`,
    body: 'Ouvrez le flux pour les voir.',
  };
}

/** The item a notification asked the feed to show, until the feed shows it. */
export const requestedItem = valueStore<{ id: string } | null>(null);

/** Show the whole feed, whatever tab and channels were chosen. */
function showFeed(): void {
  setTab('all');
  clearChannels();
  navigate('/feed');
}

/** Show an item in the feed, whatever tab and channels were chosen. */
export function showItem(id: string): void {
  setTab('all');
  clearChannels();
  requestedItem.set({ id });
  navigate('/feed');
}

/** Urgent items, for the feed's record. */
export const feedAlerts: AlertSource = {
  id: 'feed',
  sql: ALERTS_SQL,
  notice: (row) => alertNotice(row as unknown as AlertRow),
  summary: alertsSummary,
  open: showItem,
  openAll: showFeed,
};
