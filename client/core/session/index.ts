export { AuthError } from './AuthError';
export { forgetAtSignOut } from './forgets';
export { useSessionState, usePublicSession } from './hooks';
export { activateSession, renewSession, restoreSession, SESSION_EXPIRED, signIn, signOut, signOutKeepingWork } from './lifecycle';
export { LoginView } from './LoginView';
export type { PublicSessionState, SessionRecord, SessionState } from './record';
export { storedSessionOwner } from './stored';
export {
  currentExpiredSession,
  currentPublicSession,
  currentSession,
  currentSessionState,
  subscribeExpiredSession,
  subscribeSession,
  type ExpiredSession,
} from './store';
export { currentWaitingWork, subscribeWaitingWork, waitingWorkText, type WaitingWork } from './waitingWork';
export {
  cancelSignOut,
  confirmSignOut,
  currentSignOutRequest,
  requestSignOut,
  subscribeSignOutRequest,
  type SignOutRequest,
} from './signOutRequest';
