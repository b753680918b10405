import { openTarget, searchReplica, type PaletteHit, type PaletteSource } from '../../core/palette';
import { categoryLook } from './categories';
import type { FeedItem } from './item';
import { ITEM_SEARCH_FACTOR, ITEM_SEARCH_SELECT } from './query';

/** What the palette opens the feed with: the item to show. */
export const ITEM_TARGET = 'feed.item';

type Found = Pick<FeedItem, 'id' | 'title' | 'category' | 'sender_name' | 'raw_body' | 'ai_summary'>;

const hit = (item: Found): PaletteHit => ({
  id: item.id,
  title: item.title || '(sans titre)',
  detail: [categoryLook(item.category).label, item.sender_name ?? ''].filter((part) => part !== '').join(' · '),
  // The beginning of the texts ranks the hit; the index found the words anywhere in them.
  hidden: `${item.raw_body ?? ''}\n${item.ai_summary ?? ''}`,
  matched: true,
  open: () => openTarget('/feed', ITEM_TARGET, item.id),
});

// Both groups come from one search of the index: the second source of a keystroke reuses the first one's.
let last: { key: string; found: Promise<Found[]> } | null = null;
function findItems(words: readonly string[], limit: number): Promise<Found[]> {
  const key = `${limit}\n${words.join(' ')}`;
  if (last?.key !== key) last = { key, found: searchReplica<Found>('items', ITEM_SEARCH_SELECT, words, limit) };
  return last.found;
}

/** The feed's items and, apart, its incidents, by title, sender and text; opening one shows it in the feed. */
function itemSource(kind: 'items' | 'incidents'): PaletteSource {
  return {
    kind,
    label: kind === 'items' ? 'Flux' : 'Incidents',
    icon: kind === 'items' ? 'inbox' : 'siren',
    fromReplica: true,
    search: async (words, limit) => {
      // Incidents and other items share one index: ask for enough of both.
      const found = await findItems(words, limit * ITEM_SEARCH_FACTOR);
      return found.filter((item) => (item.category === 'INCIDENT') === (kind === 'incidents')).slice(0, limit).map(hit);
    },
  };
}

/** The feed's groups in the palette, for its record. */
export const feedSearch: readonly PaletteSource[] = [itemSource('items'), itemSource('incidents')];
