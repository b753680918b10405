import './syndic.css';
import './search';
import type { ModuleRecord } from '../../core/catalog';
import { BuildingsView } from './BuildingsView';
import { MeetingsView } from './MeetingsView';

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
    { path: '/syndic/buildings', component: BuildingsView },
    { path: '/syndic/ag', component: MeetingsView },
  ],
};
