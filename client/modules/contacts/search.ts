import { createListedIndex, openTarget, registerPaletteSource } from '../../core/palette';
import type { Contact } from './contact';

/** What the palette opens the directory with: the contact to show. */
export const CONTACT_TARGET = 'contacts.contact';

const detail = (contact: Contact) => [contact.company, contact.email, contact.phone].filter((part) => part !== '').join(' · ');

/** The contacts the directory has received from the service this session, whatever the search. */
export const listedContacts = createListedIndex<Contact>((contact) => ({ id: contact.id, title: contact.displayName, detail: detail(contact) }));

registerPaletteSource({
  kind: 'contacts',
  label: 'Contacts',
  icon: 'user',
  search: async (words, limit) =>
    listedContacts.search(words, limit).map((contact) => ({
      id: contact.id,
      title: contact.displayName,
      detail: detail(contact),
      open: () => openTarget('/contacts', CONTACT_TARGET, contact),
    })),
});
