import { named } from '../../core/text';
import { useCallback, useMemo, useState } from 'react';
import { useOpenTarget } from '../../core/palette';
import { api } from '../../core/api';
import { EmptyView, ErrorView, PageFrame, roleRefusal, UndoToast, useUndo } from '../../core/views';
import { contactRemovals } from './removals';
import { contactBody, contactPath, type Contact, type ContactFields } from './contact';
import { ContactDetail } from './ContactDetail';
import { ContactDialog } from './ContactDialog';
import { ContactRows } from './ContactRows';
import { CONTACT_TARGET } from './search';
import { useContactList } from './useContactList';

/** Whether the contact dialog is open, and on which contact (null: a new one). */
type Editing = { open: false } | { open: true; contact: Contact | null };


/** The organisation's directory: search, list, the selected contact and the dialog to write one. */
export function ContactsView() {
  const [search, setSearch] = useState('');
  const { contacts: loaded, error, refresh } = useContactList(search);
  const undo = useUndo(contactRemovals);
  const contacts = useMemo(() => loaded && loaded.filter((contact) => !undo.hidden.has(contact.id)), [loaded, undo.hidden]);
  // A record of its own: it stays on screen when a search or a refresh leaves it out of the list.
  const [selected, setSelected] = useState<Contact | null>(null);
  const [dialog, setDialog] = useState<Editing>({ open: false });
  // Refused to the user's role, the address book is refused whole: a new contact would be too.
  const refused = roleRefusal(error);
  // A contact chosen in the palette is shown as if it had been picked in the list.
  useOpenTarget<Contact>(CONTACT_TARGET, useCallback((contact) => setSelected(contact), []));

  const save = async (edited: Contact | null, fields: ContactFields) => {
    if (edited) {
      await api.put(contactPath(edited.id), contactBody(fields));
      setSelected({ ...edited, ...fields });
    } else {
      await api.post('/api/v1/contacts', contactBody(fields));
    }
    setDialog({ open: false });
    refresh();
  };

  const remove = (contact: Contact) => {
    setSelected(null);
    undo.remove({
      key: contact.id,
      done: `${named('Contact', contact.displayName)} supprimé`,
      refused: `${named('Contact', contact.displayName)} non supprimé`,
      payload: { id: contact.id },
      after: refresh,
    });
  };

  return (
    <PageFrame title="Contacts" subtitle="Répertoire du tenant.">
      <div className="contacts-view">
        <div className="contacts-toolbar">
          <input
            className="contacts-search"
            type="search"
            placeholder="Rechercher…"
            aria-label="Rechercher"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
          <span className="contacts-gap" />
          <button
            type="button"
            className="contacts-button contacts-button-accent"
            disabled={refused !== null}
            title={refused ?? undefined}
            onClick={() => setDialog({ open: true, contact: null })}
          >
            Nouveau
          </button>
        </div>
        {error !== null && <ErrorView error={error} onRetry={refresh} />}
        {error === null && contacts === null && <p className="contacts-loading">Chargement…</p>}
        {error === null && contacts?.length === 0 && <EmptyView text="Aucun contact" hint="Créez-en un ou importez un fichier." />}
        {((contacts !== null && contacts.length > 0) || selected !== null) && (
          <div className="contacts-body">
            {contacts !== null && contacts.length > 0 ? (
              <ContactRows contacts={contacts} selectedId={selected?.id} onSelect={setSelected} />
            ) : (
              <div className="contacts-list" />
            )}
            {selected && (
              <ContactDetail
                contact={selected}
                onClose={() => setSelected(null)}
                onEdit={() => setDialog({ open: true, contact: selected })}
                onDelete={() => remove(selected)}
              />
            )}
          </div>
        )}
      </div>
      {dialog.open && (
        <ContactDialog contact={dialog.contact} onSave={(fields) => save(dialog.contact, fields)} onCancel={() => setDialog({ open: false })} />
      )}
      <UndoToast undo={undo} />
    </PageFrame>
  );
}
