import './vault.css';
import type { ModuleRecord } from '../../core/catalog';
import { VaultView } from './VaultView';

/** The organisation's shared credentials, on the business API only: never in the replica. */
export const vaultModule: ModuleRecord = {
  id: 'vault',
  label: 'Coffre-fort',
  icon: 'lock',
  navItems: [{ icon: 'lock', label: 'Coffre-fort', route: '/vault' }],
  routes: [{ path: '/vault', component: VaultView }],
};
