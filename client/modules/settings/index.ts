import './settings.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** The tenant's settings and usage, the colour theme and signing out. */
export const settingsModule: ModuleRecord = {
  id: 'settings',
  label: 'Configuration',
  icon: 'settings',
  navItems: [{ icon: 'settings', label: 'Configuration', route: '/settings' }],
  routes: [{ path: '/settings', component: lazyView(() => import('./SettingsView').then((m) => m.SettingsView)) }],
};
