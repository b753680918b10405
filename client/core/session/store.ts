import { valueStore } from '../store/valueStore';
import type { PublicSessionState, SessionRecord, SessionState } from './record';

const LOADING: SessionState = { status: 'loading' };
const ANON: SessionState = { status: 'anon' };

const state = valueStore<SessionState>(LOADING);

/** The session state now: loading until the restore decides, then anon or authed. */
export const currentSessionState = state.get;
/** Call `listener` after every change of the session state; return the unsubscribe function. */
export const subscribeSession = state.subscribe;

/** The signed-in user whose session the service no longer accepts, while they have not signed in again. */
export interface ExpiredSession {
  userId: string;
  email: string;
}

const expired = valueStore<ExpiredSession | null>(null);

/** The session that expired under the signed-in user, or null. */
export const currentExpiredSession = expired.get;
/** Call `listener` after every change of the expired session; return the unsubscribe function. */
export const subscribeExpiredSession = expired.subscribe;
export const setExpiredSession = expired.set;

export function setAuthed(session: SessionRecord): void {
  expired.set(null);
  state.set({ status: 'authed', session });
}

export function setAnon(): void {
  expired.set(null);
  state.set(ANON);
}

/** The signed-in user's record, or null. */
export function currentSession(): SessionRecord | null {
  const value = state.get();
  return value.status === 'authed' ? value.session : null;
}

let publicCache: { from: SessionState; view: PublicSessionState } | null = null;

/** The session state as modules see it: the same object until the state changes. */
export function currentPublicSession(): PublicSessionState {
  const value = state.get();
  if (publicCache?.from !== value) {
    const view: PublicSessionState =
      value.status === 'authed'
        ? {
            status: 'authed',
            session: {
              userId: value.session.userId,
              tenantId: value.session.tenantId,
              email: value.session.email,
              roles: [...value.session.roles],
            },
          }
        : value;
    publicCache = { from: value, view };
  }
  return publicCache.view;
}

