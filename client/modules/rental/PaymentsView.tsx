import { useReducer } from 'react';
import { useLiveQuery } from '../../core/live';
import { ReplicaEmptyView, ErrorView, PageFrame, scrollRegion, useRowWindow } from '../../core/views';
import { frenchDate } from '../../core/text';
import { euros, totalCents } from './money';
import { EXPECTED_RENTS_SQL, type Rent } from './queries';

/** Height of a card with its gap, in CSS pixels; `.rental-expected` is this high. */
export const EXPECTED_ROW_HEIGHT = 64;

const QUIET_SUBTITLE = 'Loyers attendus et non encaissés.';

function ExpectedRent({ rent }: { rent: Rent }) {
  const details = `${rent.unit_ref ?? ''} · échéance ${frenchDate(rent.period)}`;
  return (
    <li className="rental-card rental-expected" data-rent={rent.id}>
      <span className="rental-dot" />
      <div className="rental-card-text">
        <div className="rental-primary" title={rent.tenant_name ?? undefined}>
          {rent.tenant_name}
        </div>
        <div className="rental-secondary" title={details}>
          {details}
        </div>
      </div>
      <span className="rental-amount rental-primary">{euros(rent.amount_cents)}</span>
    </li>
  );
}

/** Rents still expected, oldest due date first, with their count and total. */
export function PaymentsView() {
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  const result = useLiveQuery<Rent>(EXPECTED_RENTS_SQL, [], attempt);
  const rows = result.state === 'ready' ? result.rows : [];
  const drawn = useRowWindow(rows.length, EXPECTED_ROW_HEIGHT);
  const subtitle =
    rows.length > 0 ? `${rows.length} impayé${rows.length > 1 ? 's' : ''} · ${euros(totalCents(rows))}` : QUIET_SUBTITLE;
  return (
    <PageFrame title="Paiements" subtitle={subtitle}>
      {result.state === 'loading' && <p className="rental-loading">Chargement…</p>}
      {result.state === 'error' && <ErrorView error={result.error} onRetry={retry} />}
      {result.state === 'ready' && rows.length === 0 && (
        <ReplicaEmptyView text="Tous les loyers sont encaissés" hint="Aucun impayé sur les baux suivis." />
      )}
      {rows.length > 0 && (
        <div className="rental-scroll" onScroll={drawn.onScroll} {...scrollRegion('Loyers attendus')}>
          <ul className="rental-cards" style={{ paddingTop: drawn.above, paddingBottom: drawn.below }}>
            {rows.slice(drawn.first, drawn.end).map((rent) => (
              <ExpectedRent key={rent.id} rent={rent} />
            ))}
          </ul>
        </div>
      )}
    </PageFrame>
  );
}
