import { useState, useSyncExternalStore, type FormEvent } from 'react';
import { currentExpiredSession, renewSession, signOutKeepingWork, subscribeExpiredSession } from '../session';
// The fields of a sign-in look the same wherever they are.
import '../session/login.css';
import { cutServiceText } from '../text';
import { Dialog, DIALOG_SUBMIT } from '../views';
import './signout.css';

const messageOf = (failure: unknown) => cutServiceText(failure instanceof Error ? failure.message : String(failure));

/**
 * Over the view the user is in, once the service refused their session: sign in again
 * with the password and go on where they were, their unsent work sent under the new
 * session; or sign in as someone else, which keeps that work for this user's return. It
 * cannot be dismissed: nothing works under the expired session.
 */
export function SessionExpiredDialog() {
  const expired = useSyncExternalStore(subscribeExpiredSession, currentExpiredSession);
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  if (expired === null) return null;

  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    if (busy || password === '') return;
    setBusy(true);
    setError(null);
    renewSession(password).then(
      () => {
        setPassword('');
        setBusy(false);
      },
      (failure: unknown) => {
        setError(messageOf(failure));
        setBusy(false);
      },
    );
  };

  return (
    <Dialog className="sign-out-dialog session-expired-dialog" labelledBy="session-expired-title" onClose={() => undefined} closeOnBackdrop={false}>
      <form className="session-expired-form" onSubmit={submit} noValidate>
        <h2 id="session-expired-title" className="sign-out-title">
          Session expirée
        </h2>
        <p className="sign-out-text" role="alert">
          Reconnectez-vous pour continuer : vos modifications attendent et seront envoyées ensuite.
        </p>
        <p className="sign-out-hint selectable">{expired.email}</p>
        <label className="login-field">
          <span className="login-label">Mot de passe</span>
          <input type="password" value={password} onChange={(e) => setPassword(e.target.value)} autoFocus autoComplete="current-password" />
        </label>
        {error !== null && <p className="login-error">{error}</p>}
        <div className="sign-out-actions">
          <button type="button" className="sign-out-button" onClick={() => void signOutKeepingWork()} disabled={busy}>
            Changer de compte
          </button>
          <button type="submit" className="sign-out-button session-expired-submit" {...{ [DIALOG_SUBMIT]: '' }} disabled={busy || password === ''}>
            {busy ? 'Connexion…' : 'Se reconnecter'}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
