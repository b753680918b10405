import './root.css';
import { useEffect } from 'react';
import { catalog, fallbackPath, navigate } from '../catalog';
import { LoginView, useSessionState } from '../session';
import { AuthenticatedLayout } from './AuthenticatedLayout';
import { PlainTitleBar } from './PlainTitleBar';

/** The whole window, following the session state and nothing else. */
export function RootView() {
  const session = useSessionState();
  const signedOut = session.status === 'anon';
  // Whoever signs in next starts at the first module ("Flux"), not on the screen the last
  // user left; a restored session keeps its address.
  useEffect(() => {
    if (signedOut) navigate(fallbackPath(catalog.list()), { replace: true });
  }, [signedOut]);

  if (session.status === 'authed') return <AuthenticatedLayout email={session.session.email} />;
  return (
    <div className="app">
      <PlainTitleBar />
      <main className="app-main">
        {session.status === 'loading' ? <p className="app-opening">Ouverture de la session…</p> : <LoginView />}
      </main>
    </div>
  );
}
