import { useEffect, useState } from 'react';
import { Icon } from '../../core/views';
import type { FieldDisplay } from './vault';

/** How long the check mark stays on a copy button after a copy. */
export const COPIED_MS = 1200;

interface FieldBoxProps {
  label: string;
  display: FieldDisplay;
  /** Resolves true when something went to the clipboard. */
  onCopy: () => Promise<boolean>;
  /** The password's eye, once its value is fetched: whether it is shown, and the switch. */
  eye?: { shown: boolean; toggle: () => void };
}

/** One secret field: its label, its display text, the eye for the password and the copy button. */
export function FieldBox({ label, display, onCopy, eye }: FieldBoxProps) {
  const [copied, setCopied] = useState(0);

  useEffect(() => {
    if (copied === 0) return;
    const timer = setTimeout(() => setCopied(0), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    void onCopy().then((done) => done && setCopied((n) => n + 1));
  };

  return (
    <div className="vault-field" data-field={label}>
      <div className="vault-field-text">
        <span className="vault-field-label">{label}</span>
        <span className={display.clear ? 'vault-field-value vault-field-clear selectable' : 'vault-field-value'}>{display.text}</span>
      </div>
      {eye && (
        <button type="button" className="vault-icon-button vault-eye" title="Afficher" aria-pressed={eye.shown} onClick={eye.toggle}>
          <Icon name={eye.shown ? 'eye-off' : 'eye'} size={16} />
        </button>
      )}
      <button type="button" className="vault-icon-button vault-copy" title="Copier" onClick={copy}>
        <Icon name={copied > 0 ? 'check' : 'copy'} size={16} />
      </button>
    </div>
  );
}
