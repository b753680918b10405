import { Fragment, memo, useReducer } from 'react';
import { useLiveQuery } from '../../core/live';
import { usePublicSession } from '../../core/session';
import { ReplicaEmptyView, ErrorView, PageFrame, sameRowProps, useRowWindow, type RowProps } from '../../core/views';
import { incidentByline, OPEN_INCIDENTS_SQL, type Incident } from './incidents';
import { postponeIncident } from './intent';

/** Height of one row and the room below it, in CSS pixels: `.oncall-row` is 56 px high, 8 px apart. */
export const ONCALL_ROW_HEIGHT = 64;

/** One incident; drawn again only when it changed, moved, or its age was drawn anew. */
const IncidentRow = memo(function IncidentRow({ incident, now, row }: { incident: Incident; now: number; row: RowProps }) {
  return (
    <li className="oncall-row" data-item={incident.id} {...row}>
      <span className="oncall-dot" />
      <div className="oncall-text">
        <div className="oncall-title">{incident.title}</div>
        <div className="oncall-byline">{incidentByline(incident, now)}</div>
      </div>
      <button
        type="button"
        className="oncall-postpone"
        title="Repris demain matin — envoyé au retour du réseau"
        onClick={() => postponeIncident(incident.id)}
      >
        Demain 8h
      </button>
    </li>
  );
}, (a, b) => a.incident === b.incident && a.now === b.now && sameRowProps(a.row, b.row));

/** The open incidents; only those in sight are drawn, so that a long list opens and closes at once. */
function IncidentList({ incidents, now }: { incidents: readonly Incident[]; now: number }) {
  const { parts, below, box, row } = useRowWindow(incidents.length, ONCALL_ROW_HEIGHT);
  return (
    <div className="oncall-scroll" {...box}>
      <ul className="oncall-list">
        {parts.map(({ index, gap }) => {
          const incident = incidents[index] as Incident;
          return (
            <Fragment key={incident.id}>
              {gap > 0 && <li className="oncall-gap" aria-hidden style={{ height: gap }} />}
              <IncidentRow incident={incident} now={now} row={row(index)} />
            </Fragment>
          );
        })}
        {below > 0 && <li className="oncall-gap" aria-hidden style={{ height: below }} />}
      </ul>
    </div>
  );
}

/** The person on call's list of open incidents, live from the replica. */
export function OnCallView() {
  const session = usePublicSession();
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  const result = useLiveQuery<Incident>(OPEN_INCIDENTS_SQL, [], attempt);
  const subtitle = session.status === 'authed' ? `De garde : ${session.session.email}` : undefined;
  // Ages follow the draws the live query causes; no timer refreshes them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();
  return (
    <PageFrame title="Tour de garde" subtitle={subtitle}>
      {result.state === 'loading' && <p className="oncall-loading">Chargement…</p>}
      {result.state === 'error' && <ErrorView error={result.error} onRetry={retry} />}
      {result.state === 'ready' && result.rows.length === 0 && (
        <ReplicaEmptyView text="Aucun incident ouvert" hint="Les incidents signalés arrivent ici dès leur enrichissement." />
      )}
      {result.state === 'ready' && result.rows.length > 0 && (
        <IncidentList incidents={result.rows} now={now} />
      )}
    </PageFrame>
  );
}
