import { onTokenRefused, resetTenantName, setBearerToken } from '../api';
import { invoke } from '../bridge';
import { forgetLiveQueries } from '../live';
import { forgetOpenTarget } from '../palette';
import { countUnsent } from '../queue/unsent';
import { closeReplica, getDb, hasReplica, obtainDbKey, openDb, readStoredDbKey, resetUnremembered, usableDbKey } from '../replica';
import { forgetRemovals, settleRemovals, SETTLE_REMOVALS_MS } from '../views/undo';
import { takeStartReads } from '../start/startPage';
import { connectSync, pauseSync } from '../sync';
import { AuthError } from './AuthError';
import { forgetSignedOutUser } from './forgets';
import { logout, passwordLogin, whoami } from './kratos';
import { sameSessionRecord, type SessionRecord } from './record';
import { currentExpiredSession, currentSession, setAnon, setAuthed, setExpiredSession } from './store';
import { forgetWaitingWork, rememberWaitingWork } from './waitingWork';
import {
  forgetSessionRecord,
  forgetStoredSession,
  loadSessionToken,
  readStoredSession,
  rememberSession,
  storedSessionOwner,
  storeSessionToken,
} from './stored';

// Activations and the replica work of sign-outs run one at a time, in the order they were
// asked for, so an activation never takes the replica of a sign-out still clearing it for
// its own, and a sign-out never leaves an activation half done.
let queue: Promise<unknown> = Promise.resolve();

function serialised<T>(task: () => Promise<T>): Promise<T> {
  const run = queue.then(task);
  queue = run.catch(() => undefined);
  return run;
}

/** An activation that a sign-out gave up; it signed nobody in. */
class AbandonedActivation extends Error {
  override readonly name = 'AbandonedActivation';
  constructor() {
    super('Connexion abandonnée : vous vous êtes déconnecté');
  }
}

// Activations asked for and not ended yet; a sign-out gives them all up.
const activations = new Set<AbortController>();

// `work` unless the activation is given up first: then fail at once, whatever `work` waits for.
function unlessAbandoned<T>(work: Promise<T>, signal: AbortSignal): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const giveUp = () => reject(new AbandonedActivation());
    if (signal.aborted) giveUp();
    signal.addEventListener('abort', giveUp, { once: true });
    work.then(resolve, reject).finally(() => signal.removeEventListener('abort', giveUp));
  });
}

/** What a restore has already read from the credential store for the session it activates. */
interface Restored {
  /** The store's answer for the database key, asked for together with the token. */
  storedKey: Promise<unknown>;
  /** Whether the token came from the store: it then has nothing to be written back to. */
  tokenInStore: boolean;
}

async function activateNow(record: SessionRecord, signal: AbortSignal, restored?: Restored): Promise<void> {
  if (signal.aborted) throw new AbandonedActivation();
  const step = <T>(work: Promise<T>) => unlessAbandoned(work, signal);
  setBearerToken(record.token);
  const openedHere = !hasReplica();
  try {
    resetUnremembered();
    const key = await step(obtainDbKey(record.userId, restored?.storedKey));
    openDb(record.userId, key);
    // A record without its token would sign the user out at the next start: without a
    // usable credential store, this session is for this run only (the status bar says so).
    // A token just read from the store, and its record, are stored already.
    if (!restored?.tokenInStore) {
      if (await step(storeSessionToken(record.token))) rememberSession(record);
      else forgetSessionRecord();
    }
  } catch (error) {
    // Given up: the sign-out has emptied the token and clears the replica itself.
    if (!signal.aborted) {
      // Nobody is signed in by this activation: leave no token or replica behind for the next one.
      if (currentSession() === null) setBearerToken(null);
      if (openedHere) await closeReplica('keep');
    }
    throw error;
  }
  setAuthed(record);
  // What this user left unsent goes with this session now.
  forgetWaitingWork(record.userId);
  // Failures are kept in the sync error store and logged there; the user stays signed in.
  await step(connectSync().catch(() => undefined));
}

function activation(record: SessionRecord, restored?: Restored): Promise<void> {
  const abandon = new AbortController();
  activations.add(abandon);
  return serialised(() => activateNow(record, abandon.signal, restored)).finally(() => activations.delete(abandon));
}

/**
 * Make `record` the signed-in session: bearer token, database key, replica, stored
 * session, authed state, then the first sync connection attempt. Throw when the key,
 * the replica or the stored session fails (the state is then unchanged), or when a
 * sign-out gives the activation up.
 */
export function activateSession(record: SessionRecord): Promise<void> {
  return activation(record);
}

/** Sign in with e-mail and password; throw the error the login view shows. */
export async function signIn(email: string, password: string): Promise<void> {
  const record = await passwordLogin(email, password);
  await activateSession(record);
}

// The rows kept for views shown again, and what the modules keep of them, are the leaving
// user's: gone before the replica is.
function forgetShownRows(): void {
  forgetLiveQueries();
  forgetSignedOutUser();
  forgetOpenTarget();
}

async function clearAndLogout(session: SessionRecord | null): Promise<void> {
  forgetShownRows();
  await closeReplica('clear').catch(() => undefined);
  if (session?.token) await logout(session.token).catch(() => undefined);
}

// Close the replica with all it holds, after noting how much unsent work waits in it.
async function keepAndClose(session: SessionRecord | null): Promise<void> {
  forgetShownRows();
  if (session && hasReplica()) {
    try {
      rememberWaitingWork({ userId: session.userId, email: session.email, count: await countUnsent(getDb()) });
    } catch (error) {
      console.error('[tavrin] the unsent work left behind could not be counted:', error);
    }
  }
  await closeReplica('keep');
}

/**
 * Forget the session and show the login view at once, giving up every activation still
 * running; then clear the replica and revoke the token, after those activations have
 * stopped. The database key stays. Never throws.
 */
export async function signOut(): Promise<void> {
  for (const abandon of activations) abandon.abort();
  const session = currentSession();
  await forgetStoredSession();
  // The user gave their word on what was waiting; nothing of theirs is shown to the next one.
  forgetRemovals();
  setBearerToken(null);
  resetTenantName();
  setAnon();
  resetUnremembered();
  await serialised(() => clearAndLogout(session)).catch(() => undefined);
}

/**
 * End the session without the user's word: the service refused it, or its token is gone.
 * Removals waiting for "Annuler" go first, under the session ending, or wait in the queue;
 * then the session is forgotten and the login view shown; the replica is closed with its
 * unsent work (queue, upload queue, refused intents), which the login view counts and the
 * same user's next session sends. Another user's sign-in opens their own replica and never
 * reaches it. Never throws.
 */
export async function signOutKeepingWork(): Promise<void> {
  for (const abandon of activations) abandon.abort();
  const session = currentSession();
  await settleRemovals(SETTLE_REMOVALS_MS);
  forgetRemovals();
  await forgetStoredSession();
  setBearerToken(null);
  resetTenantName();
  setAnon();
  await serialised(() => keepAndClose(session)).catch(() => undefined);
}

// The token is gone but the stored record names the user: count what waits in their
// replica, opened with the key the credential store holds (without a session nothing is
// fetched), and close it again.
async function countLeftBehind(user: Pick<SessionRecord, 'userId' | 'email'>): Promise<void> {
  if (hasReplica()) return;
  const key = await invoke<unknown>('load_db_key', { keyId: user.userId }).catch(() => null);
  if (!usableDbKey(key)) return;
  openDb(user.userId, key);
  try {
    rememberWaitingWork({ userId: user.userId, email: user.email, count: await countUnsent(getDb()) });
  } catch (error) {
    console.error('[tavrin] the unsent work left behind could not be counted:', error);
  } finally {
    await closeReplica('keep');
  }
}

/** Why the replica no longer synchronises once the session has expired. */
export const SESSION_EXPIRED = 'Session expirée : reconnectez-vous';

// The business API refused the signed-in session's token: the session has expired or was
// revoked. Nothing more is sent under it and synchronisation stops, but the user stays
// where they are, with their work, until they sign in again (renewSession) or choose to
// leave.
onTokenRefused((token) => {
  const session = currentSession();
  if (session === null || session.token !== token || currentExpiredSession() !== null) return;
  setExpiredSession({ userId: session.userId, email: session.email });
  setBearerToken(null);
  void pauseSync(SESSION_EXPIRED);
});

/**
 * Sign in again, with `password`, as the user whose session expired, without leaving the
 * view: the new session takes the replica as it is, and its unsent work is sent under it.
 * Throw the error the sign-in form shows (AuthError for another account).
 */
export async function renewSession(password: string): Promise<void> {
  const expired = currentExpiredSession();
  if (expired === null) return;
  const record = await passwordLogin(expired.email, password);
  if (record.userId !== expired.userId) {
    await logout(record.token).catch(() => undefined);
    throw new AuthError('Ce compte n’est pas celui de la session expirée');
  }
  await activateSession(record);
}

// The identity check's record of the session signed in: stored and shown when it says
// something new. The replica, the key and the sync connection are the same user's already.
// A session the service refused meanwhile stays expired: the user signs in again.
function takeFreshRecord(fresh: SessionRecord): void {
  const current = currentSession();
  if (current === null || currentExpiredSession() !== null || sameSessionRecord(current, fresh)) return;
  // Kept only where it was: a session for this run only stays so.
  if (storedSessionOwner() !== null) rememberSession(fresh);
  setAuthed(fresh);
}

/**
 * Restore the stored session at start-up: the layout at once from the stored record,
 * then the identity check. A refused session signs out keeping the user's unsent work; an
 * unreachable identity server leaves the user on the stored record. Never throws.
 */
export async function restoreSession(): Promise<void> {
  const stored = readStoredSession();
  if (!stored) {
    setAnon();
    return;
  }
  const { token: legacyToken, ...record } = stored;
  const legacy = typeof legacyToken === 'string' && legacyToken !== '' ? legacyToken : null;
  // Asked for together, by the start page when it could, while the client's code loaded:
  // the start waits for the credential store once, not twice.
  const early = takeStartReads(record.userId);
  const storedKey = early?.key ?? readStoredDbKey(record.userId);
  const token = legacy ?? (await loadSessionToken(early?.token ?? undefined));
  if (token === null) {
    await signOutKeepingWork();
    await serialised(() => countLeftBehind(record)).catch(() => undefined);
    return;
  }
  try {
    await activation({ ...record, token }, { storedKey, tokenInStore: legacy === null });
  } catch (error) {
    // Given up by a sign-out, which has done the rest.
    if (!(error instanceof AbandonedActivation)) await signOutKeepingWork();
    return;
  }
  // Only while this session is still the one signed in: a sign-out or another sign-in
  // during the check must not be undone by its late answer.
  const stillCurrent = () => currentSession()?.token === token;
  try {
    const fresh = await whoami(token);
    if (!stillCurrent()) return;
    // Refused, or now naming someone else than the user whose replica is open.
    if (fresh === null || fresh.userId !== record.userId) await signOutKeepingWork();
    else takeFreshRecord(fresh);
  } catch {
    // Offline or the identity server failing: work on from the stored record.
  }
}
