import { useId, useState, type ReactNode } from 'react';
import { Dialog, failureText } from '../../core/views';
import type { Contact, ContactFields } from './contact';

interface ContactDialogProps {
  /** The contact edited, or null for a new one. */
  contact: Contact | null;
  /** Saves the fields; the dialog stays open with its values and the refusal when the promise fails. */
  onSave: (fields: ContactFields) => Promise<void>;
  onCancel: () => void;
}

function Labelled({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="contacts-dialog-field">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}

/** The form for a new contact or one being edited; `metadata` rides along unchanged. */
export function ContactDialog({ contact, onSave, onCancel }: ContactDialogProps) {
  const [displayName, setDisplayName] = useState(contact?.displayName ?? '');
  const [email, setEmail] = useState(contact?.email ?? '');
  const [phone, setPhone] = useState(contact?.phone ?? '');
  const [company, setCompany] = useState(contact?.company ?? '');
  const [notes, setNotes] = useState(contact?.notes ?? '');
  // One save at a time: a second press while the first runs would create the contact twice.
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);

  const save = () => {
    setSaving(true);
    setRefusal(null);
    const fields = { displayName, email, phone, company, notes, metadata: contact?.metadata ?? {} };
    onSave(fields).catch((error: unknown) => {
      setRefusal(failureText(error));
      setSaving(false);
    });
  };

  return (
    <Dialog className="contacts-dialog" label={contact ? 'Modifier le contact' : 'Nouveau contact'} onClose={onCancel}>
        <h2 className="contacts-dialog-title">{contact ? 'Modifier le contact' : 'Nouveau contact'}</h2>
        <Labelled label="Nom">
          {(id) => (
            <input id={id} autoFocus value={displayName} onChange={(event) => setDisplayName(event.target.value)} />
          )}
        </Labelled>
        <Labelled label="Email">{(id) => <input id={id} type="email" value={email} onChange={(event) => setEmail(event.target.value)} />}</Labelled>
        <Labelled label="Téléphone">{(id) => <input id={id} type="tel" value={phone} onChange={(event) => setPhone(event.target.value)} />}</Labelled>
        <Labelled label="Société">{(id) => <input id={id} value={company} onChange={(event) => setCompany(event.target.value)} />}</Labelled>
        <Labelled label="Notes">{(id) => <textarea id={id} rows={3} value={notes} onChange={(event) => setNotes(event.target.value)} />}</Labelled>
        {refusal !== null && (
          <p className="action-refusal" role="alert">
            {refusal}
          </p>
        )}
        <div className="contacts-dialog-actions">
          <button type="button" className="contacts-button" onClick={onCancel}>
            Annuler
          </button>
          <button type="button" className="contacts-button contacts-button-accent" data-dialog-submit disabled={displayName.trim() === '' || saving} onClick={save}>
            Enregistrer
          </button>
        </div>
    </Dialog>
  );
}
