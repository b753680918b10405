import './vault.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { vaultDeletion } from './removals';

/** The organisation's shared credentials, on the business API only: never in the replica. */
export const vaultModule: ModuleRecord = {
  id: 'vault',
  label: 'Coffre-fort',
  icon: 'lock',
  navItems: [{ icon: 'lock', label: 'Coffre-fort', route: '/vault' }],
  routes: [{ path: '/vault', component: lazyView(() => import('./VaultView').then((m) => m.VaultView)) }],
  intents: [vaultDeletion],
};
