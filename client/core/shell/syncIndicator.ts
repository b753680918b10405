import { firstSyncProgress, type SyncStatusView } from '../sync';
import { reachedPercent } from '../views';
import { cutServiceText } from '../text';

export type SyncDot = 'syncing' | 'synced' | 'offline';

export interface SyncIndicator {
  dot: SyncDot;
  word: string;
  tooltip: string;
  /** Why the client is offline, when it knows; shown as an error item of its own. */
  reason: string | null;
}

// While the first synchronisation brings the rows in, the word says how far it is.
function syncingWord(status: SyncStatusView): string {
  const progress = firstSyncProgress(status);
  return progress === null ? 'Synchronisation…' : `Synchronisation… ${reachedPercent(progress)}\u00a0%`;
}

// The sync stream that never opened for a replica never synchronised: the sync client says
// nothing of why (a WebSocket's failure carries no reason, the browser's own refusal of a
// local-network address included), so the page says what it knows.
export const SYNC_UNREACHABLE =
  'Le serveur de synchronisation ne peut pas être joint depuis l’application : réseau, pare-feu ou accès au réseau local refusé par le navigateur intégré';

function neverReached(status: SyncStatusView): string | null {
  const busy = status.dataFlowStatus.downloading || status.dataFlowStatus.uploading;
  return status.hasSynced === false && !busy ? SYNC_UNREACHABLE : null;
}

/** What the status bar says of synchronisation, from the sync status and the last connect failure. */
export function syncIndicator(status: SyncStatusView, syncError: string | null): SyncIndicator {
  const { connected, connecting } = status;
  const busy = status.dataFlowStatus.downloading || status.dataFlowStatus.uploading;
  // The sync service's own text may be anything: it is shown and put in a tooltip.
  const found = connected || connecting ? null : (syncError ?? status.dataFlowStatus.downloadError?.message ?? neverReached(status));
  const reason = found === null ? null : cutServiceText(found);

  const [dot, word]: [SyncDot, string] = connecting
    ? ['syncing', 'Connexion…']
    : busy
      ? ['syncing', syncingWord(status)]
      : connected
        ? ['synced', 'Connecté']
        : ['offline', 'Hors ligne'];

  const tooltip =
    reason !== null
      ? `Hors ligne — ${reason}`
      : busy
        ? 'Échange de données avec le serveur en cours'
        : connected
          ? 'Connecté au serveur de synchronisation'
          : 'Hors ligne — les données locales restent lisibles';

  return { dot, word, tooltip, reason };
}
