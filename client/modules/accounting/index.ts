import './accounting.css';
import type { ModuleRecord } from '../../core/catalog';
import { BalanceView } from './BalanceView';
import { JournalView } from './JournalView';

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
    { path: '/accounting/journal', component: JournalView },
    { path: '/accounting/balance', component: BalanceView },
  ],
};
