import { useId, useState } from 'react';
import { Dialog, failureText } from '../../core/views';
import type { NewEntry } from './vault';

interface VaultDialogProps {
  /** Sends the create call; the dialog stays open with its input and the refusal when the promise fails. */
  onSave: (entry: NewEntry) => Promise<void>;
  onCancel: () => void;
}

const fields: { key: keyof NewEntry; label: string }[] = [
  { key: 'name', label: 'Nom' },
  { key: 'category', label: 'Catégorie' },
  { key: 'url', label: 'URL' },
  { key: 'username', label: 'Identifiant' },
  { key: 'password', label: 'Mot de passe' },
  { key: 'description', label: 'Description' },
];

const empty: NewEntry = { name: '', category: '', url: '', username: '', password: '', description: '' };

/** "Nouvel identifiant": six inputs, the password masked; one create call at a time. */
export function VaultDialog({ onSave, onCancel }: VaultDialogProps) {
  const [entry, setEntry] = useState<NewEntry>(empty);
  const ids = useId();

  // A second press while the first call runs would send the entry twice.
  const [saving, setSaving] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);

  const save = () => {
    setSaving(true);
    setRefusal(null);
    // A refused create leaves the dialog as typed, with the service's reason.
    onSave(entry).catch((error: unknown) => {
      setRefusal(failureText(error));
      setSaving(false);
    });
  };

  return (
    <Dialog className="vault-dialog" label="Nouvel identifiant" onClose={onCancel}>
        <h2 className="vault-dialog-title">Nouvel identifiant</h2>
        {fields.map(({ key, label }) => (
          <div key={key} className="vault-dialog-field">
            <label htmlFor={`${ids}-${key}`}>{label}</label>
            <input
              id={`${ids}-${key}`}
              type={key === 'password' ? 'password' : 'text'}
              autoComplete="off"
              spellCheck={false}
              autoFocus={key === 'name'}
              value={entry[key]}
              onChange={(event) => setEntry((before) => ({ ...before, [key]: event.target.value }))}
            />
          </div>
        ))}
        {refusal !== null && (
          <p className="action-refusal" role="alert">
            {refusal}
          </p>
        )}
        <div className="vault-dialog-actions">
          <button type="button" className="vault-button" onClick={onCancel}>
            Annuler
          </button>
          <button type="button" className="vault-button vault-button-accent" data-dialog-submit disabled={entry.name.trim() === '' || saving} onClick={save}>
            Enregistrer
          </button>
        </div>
    </Dialog>
  );
}
