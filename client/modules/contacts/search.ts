import { listedSource } from '../../core/palette';
import type { Contact } from './contact';

/** What the palette opens the directory with: the contact to show. */
export const CONTACT_TARGET = 'contacts.contact';

const detail = (contact: Contact) => [contact.company, contact.email, contact.phone].filter((part) => part !== '').join(' · ');

/** The contacts the directory has received from the service this session, whatever the search. */
export const listedContacts = listedSource<Contact>({
  kind: 'contacts',
  label: 'Contacts',
  icon: 'user',
  route: '/contacts',
  target: CONTACT_TARGET,
  describe: (contact) => ({ id: contact.id, title: contact.displayName, detail: detail(contact) }),
});
