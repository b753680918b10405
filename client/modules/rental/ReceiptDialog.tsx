import { useEffect, useState } from 'react';
import { Dialog, PrintSheet, usePrintSheet } from '../../core/views';
import { euros } from './money';
import { RECEIPT_TITLE, textUnderTitle } from './printedReceipt';
import type { Quittance } from './quittance';

/** How long "Copié" stays after a copy. */
export const COPIED_MS = 1500;

/** The receipt just issued, over the view; "Fermer" or Escape closes it, the backdrop does not. */
export function ReceiptDialog({ quittance, onClose }: { quittance: Quittance; onClose: () => void }) {
  const [copied, setCopied] = useState(0);
  const { printing, failure, print } = usePrintSheet();
  useEffect(() => {
    if (copied === 0) return;
    const timer = setTimeout(() => setCopied(0), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    navigator.clipboard.writeText(quittance.text).then(
      () => setCopied((n) => n + 1),
      // A refused copy leaves the label as it was: the text is still there to select.
      () => undefined,
    );
  };

  return (
    <Dialog className="rental-dialog" labelledBy="rental-dialog-title" onClose={onClose} closeOnBackdrop={false}>
        <header className="rental-dialog-header">
          <h2 id="rental-dialog-title" className="rental-dialog-title">
            Quittance · {quittance.period} · {euros(quittance.amount_eur * 100)}
          </h2>
          <button type="button" className="rental-button" onClick={copy}>
            {copied > 0 ? 'Copié' : 'Copier'}
          </button>
          <button type="button" className="rental-button" onClick={print}>
            Imprimer
          </button>
          <button type="button" className="rental-button" onClick={onClose}>
            Fermer
          </button>
        </header>
        {failure && <p className="rental-error rental-dialog-error">{failure}</p>}
        <pre className="rental-dialog-body selectable">{quittance.text}</pre>
        {printing && (
          <PrintSheet>
            <h1>{RECEIPT_TITLE}</h1>
            <p className="print-subtitle">
              {quittance.period} · {euros(quittance.amount_eur * 100)}
            </p>
            <pre>{textUnderTitle(quittance.text)}</pre>
          </PrintSheet>
        )}
    </Dialog>
  );
}
