import { useSyncExternalStore } from 'react';
import { currentReplicaNotice, dismissReplicaNotice, replicaNoticeText, subscribeReplicaNotice } from '../replica';
import './replicaNotice.css';

/** What became of the local data after the replica was rebuilt, until the user has read it. */
export function ReplicaNoticeBanner() {
  const notice = useSyncExternalStore(subscribeReplicaNotice, currentReplicaNotice);
  if (notice === null) return null;
  return (
    <div className="replica-notice" role="alert">
      <p className="replica-notice-text selectable">{replicaNoticeText(notice)}</p>
      <button type="button" className="replica-notice-dismiss" onClick={dismissReplicaNotice}>
        Compris
      </button>
    </div>
  );
}
