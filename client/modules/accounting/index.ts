import './accounting.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** Accounting, read only: the rents collected in a month, and twelve months expected against collected. */
export const accountingModule: ModuleRecord = {
  id: 'accounting',
  label: 'Comptabilité',
  icon: 'euro',
  navItems: [
    { icon: 'receipt', label: 'Journal', route: '/accounting/journal' },
    { icon: 'bar-chart', label: 'Balance', route: '/accounting/balance' },
  ],
  routes: [
    { path: '/accounting/journal', component: lazyView(() => import('./JournalView').then((m) => m.JournalView)) },
    { path: '/accounting/balance', component: lazyView(() => import('./BalanceView').then((m) => m.BalanceView)) },
  ],
};
