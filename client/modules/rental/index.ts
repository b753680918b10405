import './rental.css';
import './search';
import type { ModuleRecord } from '../../core/catalog';
import { LeasesView } from './LeasesView';
import { PaymentsView } from './PaymentsView';
import { ReceiptsView } from './ReceiptsView';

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
    { path: '/rental/leases', component: LeasesView },
    { path: '/rental/receipts', component: ReceiptsView },
    { path: '/rental/payments', component: PaymentsView },
  ],
};
