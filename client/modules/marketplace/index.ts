import './marketplace.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** The optional extensions of the service, switched on and off for the tenant by its administrators. */
export const marketplaceModule: ModuleRecord = {
  id: 'marketplace',
  label: 'Extensions',
  icon: 'grid',
  navItems: [{ icon: 'grid', label: 'Extensions', route: '/marketplace' }],
  routes: [{ path: '/marketplace', component: lazyView(() => import('./MarketplaceView').then((m) => m.MarketplaceView)) }],
};
