import { useRowWindow } from '../../core/views';
import { secondaryLine, type Contact } from './contact';
import { Initials } from './Initials';

/** Height of one row in CSS pixels; `.contacts-row` has this fixed height. */
export const CONTACT_ROW_HEIGHT = 48;

interface ContactRowsProps {
  contacts: Contact[];
  selectedId: string | undefined;
  onSelect: (contact: Contact) => void;
}

/** The list of contacts; only the rows in sight are drawn, so a directory of thousands stays quick. */
export function ContactRows({ contacts, selectedId, onSelect }: ContactRowsProps) {
  const drawn = useRowWindow(contacts.length, CONTACT_ROW_HEIGHT);
  return (
    <div className="contacts-list" onScroll={drawn.onScroll}>
      {drawn.above > 0 && <div style={{ height: drawn.above }} />}
      {contacts.slice(drawn.first, drawn.end).map((contact) => (
        <button
          key={contact.id}
          type="button"
          className={contact.id === selectedId ? 'contacts-row contacts-row-selected' : 'contacts-row'}
          onClick={() => onSelect(contact)}
        >
          <Initials name={contact.displayName} />
          <span className="contacts-row-text">
            <span className="contacts-row-name">{contact.displayName}</span>
            <span className="contacts-row-secondary">{secondaryLine(contact)}</span>
          </span>
        </button>
      ))}
      {drawn.below > 0 && <div style={{ height: drawn.below }} />}
    </div>
  );
}
