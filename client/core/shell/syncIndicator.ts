import { firstSync, SYNC_FAILED, type SyncStatusView } from '../sync';
import { cutServiceText, failureText } from '../text';
import { reachedPercent } from '../views';

export type SyncDot = 'syncing' | 'synced' | 'offline';

export interface SyncIndicator {
  dot: SyncDot;
  word: string;
  tooltip: string;
  /** Why the client is offline, when it knows; shown as an error item of its own. */
  reason: string | null;
}

const WRITING_TOOLTIP = 'Les données reçues sont enregistrées dans la base locale ; elles s’afficheront ensuite';
const FIRST_SYNC_TOOLTIP = 'Première synchronisation : les données de l’organisation arrivent';

// Before the replica has been complete once, the bar never says "Connecté" nor flashes
// "Hors ligne" without a reason: it says what is under way, the download's percentage
// while rows come in, then that they are written into the replica.
function beforeFirstSync(status: SyncStatusView, syncError: string | null, connectAttempted: boolean): SyncIndicator | null {
  const first = firstSync(status, syncError, connectAttempted);
  if (first.kind === 'done' || first.kind === 'offline') return null;
  if (first.kind === 'starting' || status.connecting) return { dot: 'syncing', word: 'Connexion…', tooltip: FIRST_SYNC_TOOLTIP, reason: null };
  if (first.progress >= 1) return { dot: 'syncing', word: 'Enregistrement des données…', tooltip: WRITING_TOOLTIP, reason: null };
  const downloading = status.dataFlowStatus.downloading && status.downloadProgress != null;
  const word = downloading ? `Synchronisation… ${reachedPercent(first.progress)}\u00a0%` : 'Synchronisation…';
  return { dot: 'syncing', word, tooltip: FIRST_SYNC_TOOLTIP, reason: null };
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

/**
 * What the status bar says of synchronisation, from the sync status, the last connect
 * failure and whether a connect has ended since the replica opened.
 */
export function syncIndicator(status: SyncStatusView, syncError: string | null, connectAttempted: boolean): SyncIndicator {
  const early = beforeFirstSync(status, syncError, connectAttempted);
  if (early !== null) return early;

  const { connected, connecting } = status;
  const busy = status.dataFlowStatus.downloading || status.dataFlowStatus.uploading;
  // The sync store keeps French texts already; the SDK's download error is its own English.
  const downloadError = status.dataFlowStatus.downloadError;
  const reason =
    connected || connecting
      ? null
      : syncError !== null
        ? cutServiceText(syncError)
        : downloadError === undefined
          ? neverReached(status)
          : failureText(downloadError, SYNC_FAILED);

  const [dot, word]: [SyncDot, string] = connecting
    ? ['syncing', 'Connexion…']
    : busy
      ? ['syncing', 'Synchronisation…']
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
