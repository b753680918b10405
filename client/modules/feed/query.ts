export type TabKey = 'all' | 'new' | 'progress' | 'snoozed' | 'done' | 'trash';
export type SortKey = 'priority' | 'recent';

export interface Tab {
  key: TabKey;
  label: string;
  icon: string;
  condition: string;
}

const ALL: Tab = { key: 'all', label: 'Tous', icon: 'inbox', condition: "status != 'ARCHIVED'" };

/** The tabs in the order the panel lists them, each with the statuses it groups. */
export const TABS: readonly Tab[] = [
  ALL,
  { key: 'new', label: 'Nouveaux', icon: 'mail', condition: "status IN ('NEW', 'SEEN', 'DEGRADED')" },
  { key: 'progress', label: 'En cours', icon: 'loader', condition: "status IN ('IN_PROGRESS', 'WAITING_REPLY')" },
  { key: 'snoozed', label: 'En veille', icon: 'clock', condition: "status IN ('SNOOZED', 'DEFERRED')" },
  { key: 'done', label: 'Traités', icon: 'check', condition: "status IN ('DONE', 'AUTO_CLOSED')" },
  { key: 'trash', label: 'Corbeille', icon: 'trash-2', condition: "status = 'ARCHIVED'" },
];

/**
 * The statement the feed watches for a tab and an order. It takes no parameters: both
 * parts come from the fixed tables above, never from text a user or the service chose.
 */
export function feedQuery(tab: string, sort: SortKey): string {
  const condition = (TABS.find((t) => t.key === tab) ?? ALL).condition;
  const order = sort === 'priority' ? 'priority ASC, updated_at DESC' : 'updated_at DESC';
  return `SELECT * FROM actionable_items WHERE ${condition} ORDER BY ${order} LIMIT 200`;
}

/** What the palette reads of an item it found (the search index gives the ids); long texts cut. */
export const ITEM_SEARCH_SELECT =
  'SELECT id, title, category, sender_name, substr(raw_body, 1, 300) AS raw_body, substr(ai_summary, 1, 300) AS ai_summary FROM actionable_items';

/** Items and incidents come from one index: each of the two palette groups asks this many times its share. */
export const ITEM_SEARCH_FACTOR = 2;
