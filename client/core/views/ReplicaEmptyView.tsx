import { useFirstSync, type FirstSync } from '../sync';
import { EmptyView, type EmptyViewProps } from './EmptyView';
import { reachedPercent } from './UploadProgress';

/** What a list read from the replica shows in place of its empty text before the first synchronisation. */
export const DATA_ARRIVING = 'Les données arrivent…';

/**
 * Why the replica's data is not there yet, or null once it has been complete: how far the
 * first synchronisation is, or that it waits for the network.
 */
export function arrivingHint(first: FirstSync): string | null {
  switch (first.kind) {
    case 'done':
      return null;
    case 'starting':
      return 'Connexion au service de synchronisation…';
    case 'offline':
      return 'Hors ligne : les données s’afficheront dès le retour du réseau';
    case 'running':
      return first.progress >= 1
        ? 'Enregistrement des données reçues sur ce poste…'
        : `Première synchronisation en cours : ${reachedPercent(first.progress)}\u00a0%`;
  }
}

/**
 * The empty view of a list read from the replica: until the replica's first
 * synchronisation has ended, it says the data is arriving and why it is not there yet,
 * never that there is nothing.
 */
export function ReplicaEmptyView(props: EmptyViewProps) {
  const hint = arrivingHint(useFirstSync());
  if (hint === null) return <EmptyView {...props} />;
  return <EmptyView text={DATA_ARRIVING} hint={hint} />;
}
