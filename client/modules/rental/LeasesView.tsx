import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { useLiveQuery } from '../../core/live';
import { useOpenTarget } from '../../core/palette';
import { CutText, ReplicaEmptyView, ErrorView, PageFrame, scrollRegion, useLiveRowWindow } from '../../core/views';
import { counted, frenchDate, lotParts } from '../../core/text';
import { displayStatus, endsSoonOrEnded, EXPIRY_WINDOW_MS, statusLook } from './leaseStatus';
import { euros } from './money';
import { ENDING_LEASES_SQL, LEASE_PLACE_SQL, LEASES_COUNT_SQL, LEASES_WINDOW_SQL, type Lease } from './queries';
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

// Two days past the expiry window: an end date's day, read in any time zone, comes before
// it whenever the end falls within the window.
const ENDING_MARGIN_MS = 2 * 86_400_000;

/** The day before which a lease may need attention at `now`, as ISO text ("2025-05-11"). */
const endingBefore = (now: number): string => new Date(now + EXPIRY_WINDOW_MS + ENDING_MARGIN_MS).toISOString().slice(0, 10);

/** The organisation's leases, live from the replica, with their status as of this draw. */
export function LeasesView() {
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  // Thousands of leases in a large organisation: only those in sight are read, and only
  // those that may end soon are looked at for the count of those needing attention.
  const listed = useLiveRowWindow<Lease>(LEASES_WINDOW_SQL, LEASES_COUNT_SQL, LEASE_ROW_HEIGHT, attempt);
  // Statuses follow the clock at each draw; no timer redraws them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();
  const ending = useLiveQuery<Pick<Lease, 'end_date' | 'status'>>(ENDING_LEASES_SQL, [endingBefore(now)], attempt);
  const attention = ending.state === 'ready' ? ending.rows.filter((lease) => endsSoonOrEnded(displayStatus(lease, now))).length : 0;
  // The lease chosen in the palette: marked, and scrolled into sight once its place is known.
  const [chosen, setChosen] = useState<{ id: string; shown: boolean } | null>(null);
  useOpenTarget<string>(LEASE_TARGET, useCallback((id) => setChosen({ id, shown: false }), []));
  const place = useLiveQuery<{ n: number }>(LEASE_PLACE_SQL, [chosen?.id ?? null]);
  const chosenIndex = chosen === null || place.state !== 'ready' ? -1 : Number(place.rows[0]?.n ?? -1);
  const scroller = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const box = scroller.current;
    if (chosen === null || chosen.shown || chosenIndex < 0 || box === null) return;
    // Below the header row, a third of the way down the list.
    box.scrollTop = Math.max(0, (chosenIndex + 1) * LEASE_ROW_HEIGHT - box.clientHeight / 3);
    setChosen({ ...chosen, shown: true });
  }, [chosen, chosenIndex]);
  const failed = listed.state === 'error' ? listed : ending.state === 'error' ? ending : null;
  const ready = failed === null && listed.state === 'ready' && ending.state === 'ready';
  const subtitle =
    ready && listed.count > 0 ? `${counted(listed.count, 'bail', 'baux')}${attention > 0 ? ` · ${attention} à échéance` : ''}` : undefined;
  return (
    <PageFrame title="Baux" subtitle={subtitle}>
      {failed === null && !ready && <p className="rental-loading">Chargement…</p>}
      {failed !== null && <ErrorView error={failed.error} onRetry={retry} />}
      {ready && listed.count === 0 && <ReplicaEmptyView text="Aucun bail enregistré" hint="Les baux créés apparaîtront ici." />}
      {ready && listed.count > 0 && (
        <div className="rental-scroll" ref={scroller} onScroll={listed.onScroll} {...scrollRegion('Baux')}>
        <table className="rental-table" data-count={listed.count}>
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
            {listed.above > 0 && <tr className="rental-gap" style={{ height: listed.above }} />}
            {listed.rows.map(({ row: lease }) => (
              <LeaseRow key={lease.id} lease={lease} status={displayStatus(lease, now)} chosen={lease.id === chosen?.id} />
            ))}
            {listed.below > 0 && <tr className="rental-gap" style={{ height: listed.below }} />}
          </tbody>
        </table>
        </div>
      )}
    </PageFrame>
  );
}
