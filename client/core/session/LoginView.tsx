import { useLayoutEffect, useRef, useState, type FormEvent } from 'react';
import { failureText } from '../text';
import './login.css';
import { signIn } from './lifecycle';
import { WaitingWorkNotice } from './WaitingWorkNotice';

/** The sign-in form shown while nobody is signed in. */
export function LoginView() {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const canSubmit = !busy && email !== '' && password !== '';
  const emailField = useRef<HTMLInputElement>(null);
  const passwordField = useRef<HTMLInputElement>(null);

  // Typed into the start page's form before the client took it over (see boot.tsx): kept.
  useLayoutEffect(() => {
    const [typedEmail, typedPassword] = [emailField.current?.value ?? '', passwordField.current?.value ?? ''];
    if (typedEmail !== '') setEmail(typedEmail);
    if (typedPassword !== '') setPassword(typedPassword);
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSubmit) return;
    setError(null);
    setBusy(true);
    // On success the root view replaces this one; only a failure comes back here.
    signIn(email, password).catch((failure: unknown) => {
      setError(failureText(failure));
      setBusy(false);
    });
  };

  return (
    <div className="login">
      <form className="login-form" onSubmit={submit} noValidate>
        <h1 className="login-header">TAVRIN</h1>
        <WaitingWorkNotice />
        <label className="login-field">
          <span className="login-label">Adresse e-mail</span>
          <input
            ref={emailField}
            type="email"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
            autoFocus
            autoComplete="username"
          />
        </label>
        <label className="login-field">
          <span className="login-label">Mot de passe</span>
          <input
            ref={passwordField}
            type="password"
            value={password}
            onChange={(e) => setPassword(e.target.value)}
            autoComplete="current-password"
          />
        </label>
        {error !== null && (
          <p className="login-error" role="alert">
            {error}
          </p>
        )}
        <button type="submit" className="login-submit" disabled={!canSubmit}>
          {busy ? 'Connexion…' : 'Se connecter'}
        </button>
      </form>
    </div>
  );
}
