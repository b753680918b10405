import './feed.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { feedAlerts } from './alerts';
import { feedIntents } from './intents';
import { feedSearch } from './search';

/** The inbox of actionable items: the first module, where the user lands after sign-in. */
export const feedModule: ModuleRecord = {
  id: 'feed',
  label: 'Flux',
  icon: 'inbox',
  navItems: [{ icon: 'inbox', label: 'Flux', route: '/feed' }],
  // Kept drawn between visits: the feed is the view users come back to most, and shows again at once.
  routes: [{ path: '/feed', component: lazyView(() => import('./FeedView').then((m) => m.FeedView)), kept: true }],
  sidePanel: lazyView(() => import('./FeedPanel').then((m) => m.FeedPanel)),
  // Kept with the feed: coming back to the feed swaps no panel in.
  keptPanel: true,
  intents: feedIntents,
  search: feedSearch,
  alerts: [feedAlerts],
};
