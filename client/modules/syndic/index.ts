// Loading the module registers its intent, before boot registers any module.
import './removals';
import './syndic.css';
import './search';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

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
};
