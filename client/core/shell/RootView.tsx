import './root.css';
import { LoginView, useSessionState } from '../session';
import { AuthenticatedLayout } from './AuthenticatedLayout';
import { PlainTitleBar } from './PlainTitleBar';

/** The whole window, following the session state and nothing else. */
export function RootView() {
  const session = useSessionState();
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
