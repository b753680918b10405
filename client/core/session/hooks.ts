import { useSyncExternalStore } from 'react';
import type { PublicSessionState, SessionState } from './record';
import { currentPublicSession, currentSessionState, subscribeSession } from './store';

/** The session state, redrawn on every change. */
export function useSessionState(): SessionState {
  return useSyncExternalStore(subscribeSession, currentSessionState);
}

/** The session as modules see it: no token, no expiry. */
export function usePublicSession(): PublicSessionState {
  return useSyncExternalStore(subscribeSession, currentPublicSession);
}
