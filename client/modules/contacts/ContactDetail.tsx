import type { Contact } from './contact';
import { Initials } from './Initials';

interface ContactDetailProps {
  contact: Contact;
  onClose: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

function Field({ label, value }: { label: string; value: string }) {
  if (value === '') return null;
  return (
    <div className="contacts-field">
      <dt className="contacts-field-label">{label}</dt>
      <dd className="contacts-field-value">{value}</dd>
    </div>
  );
}

/** The selected contact, with its actions. */
export function ContactDetail({ contact, onClose, onEdit, onDelete }: ContactDetailProps) {
  return (
    <aside className="contacts-detail" aria-label="Contact sélectionné">
      <div className="contacts-detail-header">
        <Initials name={contact.displayName} large />
        <div className="contacts-detail-names">
          <div className="contacts-detail-name">{contact.displayName}</div>
          {contact.company !== '' && <div className="contacts-detail-company">{contact.company}</div>}
        </div>
        <button type="button" className="contacts-detail-close" title="Fermer" onClick={onClose}>
          ✕
        </button>
      </div>
      <dl className="contacts-fields">
        <Field label="Email" value={contact.email} />
        <Field label="Téléphone" value={contact.phone} />
        <Field label="Notes" value={contact.notes} />
      </dl>
      <div className="contacts-detail-actions">
        <button type="button" className="contacts-button" onClick={onEdit}>
          Modifier
        </button>
        <button type="button" className="contacts-button contacts-button-danger" onClick={onDelete}>
          Supprimer
        </button>
      </div>
    </aside>
  );
}
