import { useReducer } from 'react';
import { useLiveQuery } from '../../core/live';
import { EmptyView, ErrorView, PageFrame, useRowWindow } from '../../core/views';
import { frenchDate } from '../../core/text';
import { displayStatus, endsSoonOrEnded, statusLook } from './leaseStatus';
import { euros } from './money';
import { LEASES_SQL, type Lease } from './queries';

/** Height of a table row, in CSS pixels; `.rental-table td` makes rows this high. */
export const LEASE_ROW_HEIGHT = 36;

function LeaseRow({ lease, status }: { lease: Lease; status: string }) {
  const look = statusLook(status);
  return (
    <tr data-lease={lease.id}>
      <td className="rental-primary">{lease.tenant_name}</td>
      <td>{lease.unit_ref}</td>
      <td className="rental-amount">{euros(lease.monthly_rent)}</td>
      <td>{frenchDate(lease.start_date)}</td>
      <td>{frenchDate(lease.end_date)}</td>
      <td className="rental-status" style={{ color: look.colour }}>
        {look.label}
      </td>
    </tr>
  );
}

/** The organisation's leases, live from the replica, with their status as of this draw. */
export function LeasesView() {
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  const result = useLiveQuery<Lease>(LEASES_SQL, [], attempt);
  // Statuses follow the clock at each draw; no timer redraws them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();
  const rows = result.state === 'ready' ? result.rows : [];
  const statuses = rows.map((lease) => displayStatus(lease, now));
  const attention = statuses.filter(endsSoonOrEnded).length;
  const drawn = useRowWindow(rows.length, LEASE_ROW_HEIGHT);
  const subtitle =
    rows.length > 0 ? `${rows.length} baux${attention > 0 ? ` · ${attention} à échéance` : ''}` : undefined;
  return (
    <PageFrame title="Baux" subtitle={subtitle}>
      {result.state === 'loading' && <p className="rental-loading">Chargement…</p>}
      {result.state === 'error' && <ErrorView error={result.error} onRetry={retry} />}
      {result.state === 'ready' && rows.length === 0 && (
        <EmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />
      )}
      {rows.length > 0 && (
        <div className="rental-scroll" onScroll={drawn.onScroll}>
        <table className="rental-table">
          <thead>
            <tr>
              <th>Locataire</th>
              <th>Lot</th>
              <th className="rental-amount">Loyer</th>
              <th>Début</th>
              <th>Fin</th>
              <th>Statut</th>
            </tr>
          </thead>
          <tbody>
            {drawn.above > 0 && <tr className="rental-gap" style={{ height: drawn.above }} />}
            {rows.slice(drawn.first, drawn.end).map((lease, i) => (
              <LeaseRow key={lease.id} lease={lease} status={statuses[drawn.first + i] ?? 'ACTIVE'} />
            ))}
            {drawn.below > 0 && <tr className="rental-gap" style={{ height: drawn.below }} />}
          </tbody>
        </table>
        </div>
      )}
    </PageFrame>
  );
}
