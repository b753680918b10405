import { useSyncExternalStore } from 'react';
import { valueStore } from '../../core/store';
import type { SortKey, TabKey } from './query';

/** What the feed panel chooses and the feed view shows; lives as long as the page. */
export interface FeedViewState {
  tab: TabKey;
  sort: SortKey;
  /** Category codes to show; empty shows every channel. */
  channels: ReadonlySet<string>;
}

const store = valueStore<FeedViewState>({ tab: 'all', sort: 'priority', channels: new Set() });

const change = (patch: Partial<FeedViewState>) => store.set({ ...store.get(), ...patch });

export function setTab(tab: TabKey): void {
  change({ tab });
}

export function setSort(sort: SortKey): void {
  change({ sort });
}

export function toggleChannel(code: string): void {
  const channels = new Set(store.get().channels);
  if (!channels.delete(code)) channels.add(code);
  change({ channels });
}

export function clearChannels(): void {
  change({ channels: new Set() });
}

/** The feed view state, redrawn on every change. */
export function useFeedState(): FeedViewState {
  return useSyncExternalStore(store.subscribe, store.get);
}
