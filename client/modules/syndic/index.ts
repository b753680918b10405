import './syndic.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { buildingDeletion } from './removals';
import { listedBuildings } from './search';

/** Condominium management: the register of co-owned buildings and their general meetings, on the service. */
export const syndicModule: ModuleRecord = {
  id: 'syndic',
  label: 'Syndic',
  icon: 'building',
  navItems: [
    { icon: 'building', label: 'Résidences', route: '/syndic/buildings' },
    { icon: 'vote', label: 'Assemblées', route: '/syndic/ag' },
  ],
  routes: [
    { path: '/syndic/buildings', component: lazyView(() => import('./BuildingsView').then((m) => m.BuildingsView)) },
    { path: '/syndic/ag', component: lazyView(() => import('./MeetingsView').then((m) => m.MeetingsView)) },
  ],
  intents: [buildingDeletion],
  search: [listedBuildings.source],
  forget: [listedBuildings.clear],
};
