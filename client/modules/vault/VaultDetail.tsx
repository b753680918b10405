import { useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { failureText, Icon } from '../../core/views';
import { copyWhenKnown } from './clipboard';
import { FieldBox } from './FieldBox';
import { categoryLine, fieldDisplay, readPath, readSecretPart, type SecretField, type SecretPart, type VaultEntry } from './vault';

interface VaultDetailProps {
  entry: VaultEntry;
  onDelete: () => void;
}

const boxes: { field: SecretField; label: string }[] = [
  { field: 'url', label: 'URL' },
  { field: 'username', label: 'Identifiant' },
  { field: 'password', label: 'Mot de passe' },
];

/**
 * The selected entry. Its secret part is read on the first copy and held here only, in
 * this pane's memory: a new pane (another entry, or the same one back into view) starts
 * with nothing fetched.
 */
export function VaultDetail({ entry, onDelete }: VaultDetailProps) {
  const [secret, setSecret] = useState<SecretPart | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [shown, setShown] = useState(false);
  // The copy in flight reads the part held now, not the one of the render that started it.
  const held = useRef<SecretPart | null>(null);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
      held.current = null;
    };
  }, []);

  const secretPart = async (): Promise<SecretPart | null> => {
    if (held.current) return held.current;
    setBusy(true);
    setError(null);
    try {
      const part = readSecretPart(await api.get(readPath(entry.logicalName)));
      if (!open.current) return null;
      held.current = part;
      setSecret(part);
      return part;
    } catch (failure: unknown) {
      if (open.current) setError(failureText(failure));
      return null;
    } finally {
      if (open.current) setBusy(false);
    }
  };

  // Called within the click: the clipboard write has to start before the read answers.
  const copy = (field: SecretField): Promise<boolean> =>
    copyWhenKnown(secretPart().then((part) => (open.current ? (part?.[field] ?? '') : ''))).then((done) => done && open.current);

  return (
    <section className="vault-detail" aria-label={entry.logicalName}>
      <header className="vault-detail-header">
        <Icon name="key-round" size={32} className="vault-detail-icon" />
        <div className="vault-detail-names">
          <h2 className="vault-detail-name">{entry.logicalName}</h2>
          <span className="vault-detail-category">{categoryLine(entry)}</span>
        </div>
        <button type="button" className="vault-icon-button vault-delete" title="Supprimer" onClick={onDelete}>
          <Icon name="trash-2" size={16} />
        </button>
      </header>
      {entry.description !== '' && <p className="vault-detail-description selectable">{entry.description}</p>}
      {error !== null && <p className="vault-detail-error" role="alert">{error}</p>}
      {boxes.map(({ field, label }) => (
        <FieldBox
          key={field}
          label={label}
          display={fieldDisplay(secret?.[field], busy, field === 'password' ? !shown : undefined)}
          onCopy={() => copy(field)}
          eye={field === 'password' && secret !== null ? { shown, toggle: () => setShown((s) => !s) } : undefined}
        />
      ))}
    </section>
  );
}
