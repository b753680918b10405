import './import.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** Bulk entry: a CSV of contacts or leases, and batches of document files. */
export const importModule: ModuleRecord = {
  id: 'import',
  label: 'Import',
  icon: 'upload',
  navItems: [{ icon: 'upload', label: 'Import', route: '/import' }],
  routes: [{ path: '/import', component: lazyView(() => import('./ImportView').then((m) => m.ImportView)) }],
};
