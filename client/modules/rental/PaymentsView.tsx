import { useReducer } from 'react';
import { ReplicaEmptyView, ErrorView, PageFrame, scrollRegion, useLiveRowWindow, windowStatement } from '../../core/views';
import { counted, frenchDate } from '../../core/text';
import { euros } from './money';
import { EXPECTED_RENTS_SQL, EXPECTED_RENTS_TOTAL_SQL, type ExpectedTotal, type Rent } from './queries';

/** Height of a card with its gap, in CSS pixels; `.rental-expected` is this high. */
export const EXPECTED_ROW_HEIGHT = 64;

const EXPECTED_WINDOW_SQL = windowStatement(EXPECTED_RENTS_SQL);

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
  // Counted and added up by the replica; only the rents in sight are read.
  const listed = useLiveRowWindow<Rent, ExpectedTotal>(EXPECTED_WINDOW_SQL, EXPECTED_RENTS_TOTAL_SQL, EXPECTED_ROW_HEIGHT, attempt);
  const { count } = listed;
  const subtitle =
    listed.state === 'ready' && count > 0 ? `${counted(count, 'impayé')} · ${euros(listed.counted?.cents)}` : QUIET_SUBTITLE;
  return (
    <PageFrame title="Paiements" subtitle={subtitle}>
      {listed.state === 'loading' && <p className="rental-loading">Chargement…</p>}
      {listed.state === 'error' && <ErrorView error={listed.error} onRetry={retry} />}
      {listed.state === 'ready' && count === 0 && (
        <ReplicaEmptyView text="Tous les loyers sont encaissés" hint="Aucun impayé sur les baux suivis." />
      )}
      {listed.state === 'ready' && count > 0 && (
        <div className="rental-scroll" onScroll={listed.onScroll} {...scrollRegion('Loyers attendus')}>
          <ul className="rental-cards" data-count={count} style={{ paddingTop: listed.above, paddingBottom: listed.below }}>
            {listed.rows.map(({ row: rent }) => (
              <ExpectedRent key={rent.id} rent={rent} />
            ))}
          </ul>
        </div>
      )}
    </PageFrame>
  );
}
