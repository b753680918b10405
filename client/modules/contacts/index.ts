import './contacts.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { contactDeletion } from './removals';
import { listedContacts } from './search';

/** The organisation's directory of people and companies, read and written on the service. */
export const contactsModule: ModuleRecord = {
  id: 'contacts',
  label: 'Contacts',
  icon: 'users',
  navItems: [{ icon: 'users', label: 'Contacts', route: '/contacts' }],
  routes: [{ path: '/contacts', component: lazyView(() => import('./ContactsView').then((m) => m.ContactsView)) }],
  intents: [contactDeletion],
  search: [listedContacts.source],
  forget: [listedContacts.clear],
};
