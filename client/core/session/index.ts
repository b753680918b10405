export { AuthError } from './AuthError';
export { useSessionState, usePublicSession } from './hooks';
export { activateSession, restoreSession, signIn, signOut } from './lifecycle';
export { LoginView } from './LoginView';
export type { PublicSessionState, SessionRecord, SessionState } from './record';
export { storedSessionOwner } from './stored';
export { currentPublicSession, currentSession, currentSessionState, subscribeSession } from './store';
export {
  cancelSignOut,
  confirmSignOut,
  currentSignOutRequest,
  requestSignOut,
  subscribeSignOutRequest,
  type SignOutRequest,
} from './signOutRequest';
