import { useSyncExternalStore } from 'react';
import { currentWaitingWork, subscribeWaitingWork, waitingWorkText } from './waitingWork';

/** On the login view: whose unsent work waits for them to sign in again, and how much. */
export function WaitingWorkNotice() {
  const waiting = useSyncExternalStore(subscribeWaitingWork, currentWaitingWork, currentWaitingWork);
  if (waiting.length === 0) return null;
  return (
    <div className="login-waiting" role="status">
      {waiting.map((work) => (
        <p key={work.userId} className="login-waiting-line">
          <span className="login-waiting-count">{waitingWorkText(work.count)}</span>
          {work.email !== '' && <span className="login-waiting-email selectable">{work.email}</span>}
        </p>
      ))}
    </div>
  );
}
