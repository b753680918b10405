import { useSyncExternalStore, type ReactNode } from 'react';
import { useTenantName } from '../api/useTenantName';
import { dropFailedIntent, retryFailedIntent, useFailedIntents, useQueueDepth, type FailedIntent } from '../queue';
import { currentPlainReplica, currentUnremembered, reopenReplica, replicaFailureKind, subscribePlainReplica, subscribeUnremembered } from '../replica';
import {
  currentSyncErrorFromReplica,
  subscribeSyncErrorFromReplica,
  useConnectAttempted,
  useSyncError,
  useSyncStatus,
  type SyncStatusView,
} from '../sync';
import { cutServiceText } from '../text';
import { Icon } from '../views';
import { formatTime, useNow } from './clock';
import { FailedIntents } from './FailedIntents';
import { syncIndicator } from './syncIndicator';
import './statusbar.css';

export interface StatusBarInputs {
  status: SyncStatusView;
  syncError: string | null;
  /** Whether the sync error is the replica's own failure (its storage, its module). */
  syncErrorFromReplica: boolean;
  /** Whether a connect has ended since the replica opened. */
  connectAttempted: boolean;
  /** Rows waiting in the offline queue. */
  queueDepth: number;
  /** Whether the local data is kept unencrypted on this computer (no usable database key). */
  plainReplica: boolean;
  /** Whether the system's credential store could not keep the session and the key on this computer. */
  unremembered: boolean;
  /** Intents the service refused for good, oldest first. */
  failedIntents: readonly FailedIntent[];
  onRetryFailed: (intent: FailedIntent) => void;
  onDropFailed: (intent: FailedIntent) => void;
  /** Open the replica again: offered with a reason that is the replica's own failure (its storage, its module). */
  onReopenReplica: () => void;
  /** '' while unknown. */
  tenantName: string;
  /** The signed-in user's e-mail; null when nobody is signed in. */
  email: string | null;
  now: Date;
}

function Item({ icon, tooltip, className, children }: { icon?: string; tooltip: string; className?: string; children: ReactNode }) {
  return (
    <span className={className ? `status-item ${className}` : 'status-item'} title={tooltip}>
      {icon && <Icon name={icon} size={12} />}
      {children}
    </span>
  );
}

/** The status bar drawn from its inputs. */
export function StatusBarView({
  status,
  syncError,
  syncErrorFromReplica,
  connectAttempted,
  queueDepth,
  plainReplica,
  unremembered,
  failedIntents,
  onRetryFailed,
  onDropFailed,
  onReopenReplica,
  tenantName,
  email,
  now,
}: StatusBarInputs) {
  const sync = syncIndicator(status, syncError, connectAttempted);
  // The reason is the user's French; whether the replica itself failed is read from the failure.
  const replicaFailing =
    sync.reason !== null && ((syncError !== null && syncErrorFromReplica) || replicaFailureKind(status.dataFlowStatus.downloadError) !== null);
  return (
    <footer className="status-bar">
      <Item tooltip={sync.tooltip} className="status-sync">
        <span className={`status-dot status-dot-${sync.dot}`} data-dot={sync.dot} />
        {sync.word}
      </Item>
      {sync.reason !== null && (
        <Item icon="triangle-alert" tooltip={sync.reason} className="status-reason">
          <span className="status-reason-text">{sync.reason}</span>
          {replicaFailing && (
            <button type="button" className="status-reason-retry" onClick={onReopenReplica}>
              Réessayer
            </button>
          )}
        </Item>
      )}
      {queueDepth > 0 && (
        <Item icon="upload-cloud" tooltip="Empilées hors ligne, envoyées au retour du réseau puis validées par le serveur" className="status-waiting">
          {queueDepth} en attente
        </Item>
      )}
      <FailedIntents intents={failedIntents} onRetry={onRetryFailed} onDrop={onDropFailed} />
      {plainReplica && (
        <Item
          icon="lock-open"
          tooltip="Aucune clé de chiffrement n’a pu être obtenue : les données synchronisées sont enregistrées en clair sur ce poste"
          className="status-plain"
        >
          Données locales non chiffrées sur ce poste
        </Item>
      )}
      {unremembered && (
        <Item
          icon="key-round"
          tooltip="Le trousseau du système n’est pas disponible : vous devrez vous reconnecter au prochain démarrage"
          className="status-unremembered"
        >
          Session et clé non mémorisées sur ce poste
        </Item>
      )}
      <span className="status-gap" />
      {status.lastSyncedAt && (
        <Item icon="refresh-cw" tooltip="Dernière synchronisation réussie">
          {formatTime(status.lastSyncedAt)}
        </Item>
      )}
      {tenantName !== '' && (
        <Item icon="building-2" tooltip="Organisation">
          {tenantName}
        </Item>
      )}
      {email !== null && (
        <Item icon="user" tooltip="Compte connecté">
          {cutServiceText(email)}
        </Item>
      )}
      <Item icon="clock" tooltip="Heure locale" className="status-clock">
        {formatTime(now)}
      </Item>
    </footer>
  );
}

// The list redraws from the replica once the change is written; a failure to write (no
// replica any more) leaves it as it was.
const reportFailure = (what: string) => (error: unknown) => console.error(`[tavrin] could not ${what} the refused intent:`, error);
const retry = (intent: FailedIntent) => void retryFailedIntent(intent).catch(reportFailure('queue again'));
const drop = (intent: FailedIntent) => void dropFailedIntent(intent.id).catch(reportFailure('drop'));

/**
 * The status bar of the signed-in layout: synchronisation, offline queue and refused
 * intents, organisation, account, clock.
 */
export function StatusBar({ email }: { email: string }) {
  const failed = useFailedIntents();
  return (
    <StatusBarView
      status={useSyncStatus()}
      syncError={useSyncError()}
      syncErrorFromReplica={useSyncExternalStore(subscribeSyncErrorFromReplica, currentSyncErrorFromReplica)}
      connectAttempted={useConnectAttempted()}
      queueDepth={useQueueDepth()}
      plainReplica={useSyncExternalStore(subscribePlainReplica, currentPlainReplica)}
      unremembered={useSyncExternalStore(subscribeUnremembered, currentUnremembered)}
      failedIntents={failed.state === 'ready' ? failed.rows : []}
      onRetryFailed={retry}
      onDropFailed={drop}
      onReopenReplica={reopenReplica}
      tenantName={useTenantName()}
      email={email}
      now={useNow()}
    />
  );
}
