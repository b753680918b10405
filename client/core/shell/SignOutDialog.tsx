import { useSyncExternalStore } from 'react';
import { cancelSignOut, confirmSignOut, currentSignOutRequest, subscribeSignOutRequest } from '../session';
import { Dialog } from '../views';
import { unsentHint, unsentWarning } from './unsentText';
import './signout.css';

/**
 * The question a sign-out asks when intents the service has not taken would be cleared
 * with the replica: first while they are sent once more, then, for what is left, whether
 * to lose them. "Annuler", Escape or the backdrop keep everything.
 */
export function SignOutDialog() {
  const request = useSyncExternalStore(subscribeSignOutRequest, currentSignOutRequest);
  if (request.phase !== 'sending' && request.phase !== 'asking') return null;
  const asking = request.phase === 'asking';
  return (
    <Dialog className="sign-out-dialog" labelledBy="sign-out-title" onClose={cancelSignOut}>
      <h2 id="sign-out-title" className="sign-out-title">
        Se déconnecter
      </h2>
      <p className="sign-out-text" role={asking ? 'alert' : 'status'}>
        {asking ? unsentWarning(request.unsent) : 'Envoi des modifications en attente…'}
      </p>
      {asking && <p className="sign-out-hint">{unsentHint(request.unsent)}</p>}
      <div className="sign-out-actions">
        {/* The choice that loses nothing has the focus: Enter keeps everything. */}
        <button type="button" className="sign-out-button" autoFocus onClick={cancelSignOut}>
          Annuler
        </button>
        {asking && (
          <button type="button" className="sign-out-button sign-out-confirm" onClick={() => void confirmSignOut()}>
            Se déconnecter
          </button>
        )}
      </div>
    </Dialog>
  );
}
