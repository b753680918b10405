import './rental.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { leaseSearch } from './search';

/** Leases, rents received with their receipts, and rents still expected, live from the replica. */
export const rentalModule: ModuleRecord = {
  id: 'rental',
  label: 'Gestion locative',
  icon: 'home',
  navItems: [
    { icon: 'file-text', label: 'Baux', route: '/rental/leases' },
    { icon: 'receipt', label: 'Quittances', route: '/rental/receipts' },
    { icon: 'euro', label: 'Paiements', route: '/rental/payments' },
  ],
  routes: [
    { path: '/rental/leases', component: lazyView(() => import('./LeasesView').then((m) => m.LeasesView)) },
    { path: '/rental/receipts', component: lazyView(() => import('./ReceiptsView').then((m) => m.ReceiptsView)) },
    { path: '/rental/payments', component: lazyView(() => import('./PaymentsView').then((m) => m.PaymentsView)) },
  ],
  search: [leaseSearch],
};
