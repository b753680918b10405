import './astreinte.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { snoozeIntent } from './intent';

/** Sample extension: the on-call person's open incidents, postponed offline to the next morning. */
export const acmeAstreinteModule: ModuleRecord = {
  id: 'acme-astreinte',
  label: 'Astreinte',
  icon: 'siren',
  navItems: [{ icon: 'siren', label: 'Tour de garde', route: '/acme/astreinte' }],
  routes: [{ path: '/acme/astreinte', component: lazyView(() => import('./OnCallView').then((m) => m.OnCallView)) }],
  intents: [snoozeIntent],
};
