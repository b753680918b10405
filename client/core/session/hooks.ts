import { useSyncExternalStore } from 'react';
import type { PublicSessionState, SessionState } from './record';
import { currentPublicSession, currentSessionState, subscribeSession } from './store';

/**
 * The session state, redrawn on every change. The signed-out view drawn into the start page
 * at build time is drawn from the same state, and taken over with it.
 */
export function useSessionState(): SessionState {
  return useSyncExternalStore(subscribeSession, currentSessionState, currentSessionState);
}

/** The session as modules see it: no token, no expiry. */
export function usePublicSession(): PublicSessionState {
  return useSyncExternalStore(subscribeSession, currentPublicSession);
}
