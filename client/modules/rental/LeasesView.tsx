import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { useLiveQuery } from '../../core/live';
import { useOpenTarget } from '../../core/palette';
import { CutText, ReplicaEmptyView, ErrorView, PageFrame, scrollRegion, useRowWindow } from '../../core/views';
import { counted, frenchDate, lotParts } from '../../core/text';
import { displayStatus, endsSoonOrEnded, statusLook } from './leaseStatus';
import { euros } from './money';
import { LEASES_SQL, type Lease } from './queries';
import { LEASE_TARGET } from './search';

/** Height of a table row, in CSS pixels; `.rental-table td` makes rows this high. */
export const LEASE_ROW_HEIGHT = 36;

function LeaseRow({ lease, status, chosen }: { lease: Lease; status: string; chosen: boolean }) {
  const look = statusLook(status);
  return (
    <tr data-lease={lease.id} className={chosen ? 'rental-row-chosen' : undefined} aria-current={chosen ? 'true' : undefined}>
      <td className="rental-primary" title={lease.tenant_name ?? undefined}>
        {lease.tenant_name}
      </td>
      <td>
        <CutText parts={lotParts(lease.unit_ref ?? '')} />
      </td>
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
  // The lease chosen in the palette: marked, and scrolled into sight once listed.
  const [chosen, setChosen] = useState<{ id: string; shown: boolean } | null>(null);
  useOpenTarget<string>(LEASE_TARGET, useCallback((id) => setChosen({ id, shown: false }), []));
  const scroller = useRef<HTMLDivElement>(null);
  const chosenIndex = chosen === null ? -1 : rows.findIndex((lease) => lease.id === chosen.id);
  useEffect(() => {
    const box = scroller.current;
    if (chosen === null || chosen.shown || chosenIndex < 0 || box === null) return;
    // Below the header row, a third of the way down the list.
    box.scrollTop = Math.max(0, (chosenIndex + 1) * LEASE_ROW_HEIGHT - box.clientHeight / 3);
    setChosen({ ...chosen, shown: true });
  }, [chosen, chosenIndex]);
  const subtitle =
    rows.length > 0 ? `${counted(rows.length, 'bail', 'baux')}${attention > 0 ? ` · ${attention} à échéance` : ''}` : undefined;
  return (
    <PageFrame title="Baux" subtitle={subtitle}>
      {result.state === 'loading' && <p className="rental-loading">Chargement…</p>}
      {result.state === 'error' && <ErrorView error={result.error} onRetry={retry} />}
      {result.state === 'ready' && rows.length === 0 && (
        <ReplicaEmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />
      )}
      {rows.length > 0 && (
        <div className="rental-scroll" ref={scroller} onScroll={drawn.onScroll} {...scrollRegion('Baux')}>
        <table className="rental-table">
          <colgroup>
            <col />
            <col />
            <col className="rental-col-amount" />
            <col className="rental-col-date" />
            <col className="rental-col-date" />
            <col className="rental-col-status" />
          </colgroup>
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
              <LeaseRow key={lease.id} lease={lease} status={statuses[drawn.first + i] ?? 'ACTIVE'} chosen={lease.id === chosen?.id} />
            ))}
            {drawn.below > 0 && <tr className="rental-gap" style={{ height: drawn.below }} />}
          </tbody>
        </table>
        </div>
      )}
    </PageFrame>
  );
}
