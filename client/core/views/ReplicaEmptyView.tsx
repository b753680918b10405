import { useFirstSyncProgress } from '../sync';
import { EmptyView, type EmptyViewProps } from './EmptyView';
import { reachedPercent } from './UploadProgress';

/**
 * The empty view of a list read from the replica: while the replica's first
 * synchronisation runs, it says the data is arriving and how far it is, rather than that
 * there is nothing.
 */
export function ReplicaEmptyView(props: EmptyViewProps) {
  const progress = useFirstSyncProgress();
  if (progress === null) return <EmptyView {...props} />;
  return <EmptyView text="Les données arrivent…" hint={`Première synchronisation en cours : ${reachedPercent(progress)}\u00a0%`} />;
}
