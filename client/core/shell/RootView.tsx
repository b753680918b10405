import './root.css';
import { LoginView, SignedInView, useSessionState } from '../session';
import { PlainTitleBar } from './PlainTitleBar';

/** The whole window: title bar above what the session state calls for. */
export function RootView() {
  const session = useSessionState();
  return (
    <div className="app">
      <PlainTitleBar />
      <main className="app-main">
        {session.status === 'loading' && <p className="app-opening">Ouverture de la session…</p>}
        {session.status === 'anon' && <LoginView />}
        {session.status === 'authed' && <SignedInView key={session.session.userId} session={session.session} />}
      </main>
    </div>
  );
}
