import { useReducer } from 'react';
import { useLiveQuery } from '../../core/live';
import { usePublicSession } from '../../core/session';
import { ReplicaEmptyView, ErrorView, PageFrame } from '../../core/views';
import { incidentByline, OPEN_INCIDENTS_SQL, type Incident } from './incidents';
import { postponeIncident } from './intent';

function IncidentRow({ incident, now }: { incident: Incident; now: number }) {
  return (
    <li className="oncall-row" data-item={incident.id}>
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
        <ul className="oncall-list">
          {result.rows.map((incident) => (
            <IncidentRow key={incident.id} incident={incident} now={now} />
          ))}
        </ul>
      )}
    </PageFrame>
  );
}
