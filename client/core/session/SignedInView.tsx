import './signedIn.css';
import { useLiveQuery } from '../live';
import { useQueueDepth } from '../queue';
import { useSyncError, useSyncStatus } from '../sync';
import { signOut } from './lifecycle';
import type { SessionRecord } from './record';

const SYNCED_COUNTS_SQL =
  'SELECT (SELECT count(*) FROM actionable_items) AS items, (SELECT count(*) FROM leases) AS leases, ' +
  '(SELECT count(*) FROM rent_payments) AS payments, (SELECT count(*) FROM events) AS events';

interface Counts {
  items: number;
  leases: number;
  payments: number;
  events: number;
}

function SyncWord() {
  const status = useSyncStatus();
  const error = useSyncError();
  const busy = status.dataFlowStatus.downloading || status.dataFlowStatus.uploading;
  const word = status.connecting ? 'Connexion…' : busy ? 'Synchronisation…' : status.connected ? 'Connecté' : 'Hors ligne';
  const reason = status.connected || status.connecting ? null : (error ?? status.dataFlowStatus.downloadError?.message ?? null);
  return (
    <p data-sync={word}>
      {word}
      {reason !== null && <span className="signed-in-reason"> — {reason}</span>}
    </p>
  );
}

/** What a signed-in user sees until the working layout lands: the replica's counts. */
export function SignedInView({ session }: { session: SessionRecord }) {
  const depth = useQueueDepth();
  const counts = useLiveQuery<Counts>(SYNCED_COUNTS_SQL);
  const row = counts.state === 'ready' ? counts.rows[0] : undefined;
  return (
    <section className="signed-in">
      <p>{session.email}</p>
      <SyncWord />
      {counts.state === 'error' && <p className="signed-in-reason">{String(counts.error)}</p>}
      <dl>
        <dt>Éléments synchronisés</dt>
        <dd data-count="items">{row?.items ?? '…'}</dd>
        <dt>Baux</dt>
        <dd data-count="leases">{row?.leases ?? '…'}</dd>
        <dt>Paiements</dt>
        <dd data-count="payments">{row?.payments ?? '…'}</dd>
        <dt>En attente</dt>
        <dd data-count="queue">{depth}</dd>
      </dl>
      <button type="button" className="signed-in-signout" title="Se déconnecter — efface les données locales" onClick={() => void signOut()}>
        Se déconnecter
      </button>
    </section>
  );
}
