// Loading the module registers its intent, before boot registers any module.
import './removals';
import './contacts.css';
import './search';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** The organisation's directory of people and companies, read and written on the service. */
export const contactsModule: ModuleRecord = {
  id: 'contacts',
  label: 'Contacts',
  icon: 'users',
  navItems: [{ icon: 'users', label: 'Contacts', route: '/contacts' }],
  routes: [{ path: '/contacts', component: lazyView(() => import('./ContactsView').then((m) => m.ContactsView)) }],
};
