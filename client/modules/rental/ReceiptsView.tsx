import { memo, useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { ReplicaEmptyView, ErrorView, PageFrame, failureText, useLiveRowWindow, windowStatement } from '../../core/views';
import { euros } from './money';
import { generateQuittance, type Quittance } from './quittance';
import { RECEIVED_RENTS_COUNT_SQL, RECEIVED_RENTS_SQL, rentMonth, type Rent } from './queries';
import { ReceiptDialog } from './ReceiptDialog';

const RECEIVED_WINDOW_SQL = windowStatement(RECEIVED_RENTS_SQL);

/** Height of a receipt card with its gap, in CSS pixels; `.rental-receipt` is this high. */
export const RECEIPT_ROW_HEIGHT = 76;

/** A card's last generation: running, or failed with this text. */
type Attempt = { busy: true } | { busy: false; error: string };

interface CardProps {
  rent: Rent;
  attempt: Attempt | undefined;
  onGenerate: (rent: Rent) => void;
}

const ReceiptCard = memo(function ReceiptCard({ rent, attempt, onGenerate }: CardProps) {
  const busy = attempt?.busy === true;
  const details = `${rent.unit_ref ?? ''} · ${rentMonth(rent)} · ${euros(rent.amount_cents)}`;
  return (
    <li className="rental-card rental-receipt" data-rent={rent.id}>
      <div className="rental-card-text">
        <div className="rental-primary" title={rent.tenant_name ?? undefined}>
          {rent.tenant_name}
        </div>
        <div className="rental-secondary" title={details}>
          {details}
        </div>
        {attempt && !attempt.busy && <div className="rental-error">{attempt.error}</div>}
      </div>
      <button type="button" className="rental-button" disabled={busy} onClick={() => onGenerate(rent)}>
        {busy ? 'Génération…' : 'Générer la quittance'}
      </button>
    </li>
  );
});

/** Rents received, each with the means to have its receipt issued. */
export function ReceiptsView() {
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  // Tens of thousands of rents in a large organisation: only those in sight are read.
  const listed = useLiveRowWindow<Rent>(RECEIVED_WINDOW_SQL, RECEIVED_RENTS_COUNT_SQL, RECEIPT_ROW_HEIGHT, attempt);
  const [attempts, setAttempts] = useState<ReadonlyMap<string, Attempt>>(new Map());
  const [shown, setShown] = useState<{ quittance: Quittance; serial: number } | null>(null);
  const successes = useRef(0);
  const open = useRef(true);
  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const settle = useCallback((id: string, attempt: Attempt | null) => {
    setAttempts((before) => {
      const after = new Map(before);
      if (attempt) after.set(id, attempt);
      else after.delete(id);
      return after;
    });
  }, []);

  const generate = useCallback(
    (rent: Rent) => {
      settle(rent.id, { busy: true });
      generateQuittance(rent).then(
        (quittance) => {
          if (!open.current) return;
          settle(rent.id, null);
          successes.current += 1;
          setShown({ quittance, serial: successes.current });
        },
        (error: unknown) => {
          if (open.current) settle(rent.id, { busy: false, error: failureText(error) });
        },
      );
    },
    [settle],
  );

  return (
    <PageFrame title="Quittances" subtitle="Une quittance ne s’émet que pour un loyer encaissé.">
      {listed.state === 'loading' && <p className="rental-loading">Chargement…</p>}
      {listed.state === 'error' && <ErrorView error={listed.error} onRetry={retry} />}
      {listed.state === 'ready' && listed.count === 0 && (
        <ReplicaEmptyView text="Aucun loyer encaissé" hint="Enregistrez un paiement pour pouvoir émettre sa quittance." />
      )}
      {listed.state === 'ready' && listed.count > 0 && (
        <div className="rental-scroll" onScroll={listed.onScroll}>
          <ul className="rental-cards" data-count={listed.count} style={{ paddingTop: listed.above, paddingBottom: listed.below }}>
            {listed.rows.map(({ row: rent }) => (
              <ReceiptCard key={rent.id} rent={rent} attempt={attempts.get(rent.id)} onGenerate={generate} />
            ))}
          </ul>
        </div>
      )}
      {shown && <ReceiptDialog key={shown.serial} quittance={shown.quittance} onClose={() => setShown(null)} />}
    </PageFrame>
  );
}
