import { resetTenantName, setBearerToken } from '../api';
import { forgetLiveQueries } from '../live';
import { forgetListedRecords, forgetOpenTarget } from '../palette';
import { closeAndClear, closeDb, hasReplica, obtainDbKey, openDb, resetUnremembered } from '../replica';
import { forgetRemovals } from '../views/undo';
import { connectSync } from '../sync';
import { logout, passwordLogin, whoami } from './kratos';
import type { SessionRecord } from './record';
import { currentSession, setAnon, setAuthed } from './store';
import {
  forgetSessionRecord,
  forgetStoredSession,
  loadSessionToken,
  readStoredSession,
  rememberSession,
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

async function activateNow(record: SessionRecord, signal: AbortSignal): Promise<void> {
  if (signal.aborted) throw new AbandonedActivation();
  const step = <T>(work: Promise<T>) => unlessAbandoned(work, signal);
  setBearerToken(record.token);
  const openedHere = !hasReplica();
  try {
    resetUnremembered();
    const key = await step(obtainDbKey(record.userId));
    openDb(record.userId, key);
    // A record without its token would sign the user out at the next start: without a
    // usable credential store, this session is for this run only (the status bar says so).
    if (await step(storeSessionToken(record.token))) rememberSession(record);
    else forgetSessionRecord();
  } catch (error) {
    // Given up: the sign-out has emptied the token and clears the replica itself.
    if (!signal.aborted) {
      // Nobody is signed in by this activation: leave no token or replica behind for the next one.
      if (currentSession() === null) setBearerToken(null);
      if (openedHere) await closeDb();
    }
    throw error;
  }
  setAuthed(record);
  // Failures are kept in the sync error store and logged there; the user stays signed in.
  await step(connectSync().catch(() => undefined));
}

function activation(record: SessionRecord, shouldRun: () => boolean = () => true): Promise<void> {
  const abandon = new AbortController();
  activations.add(abandon);
  return serialised(() => (shouldRun() ? activateNow(record, abandon.signal) : Promise.resolve())).finally(() =>
    activations.delete(abandon),
  );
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

async function clearAndLogout(session: SessionRecord | null): Promise<void> {
  // The rows kept for views shown again are this user's: gone before the replica is.
  forgetLiveQueries();
  forgetListedRecords();
  forgetOpenTarget();
  await closeAndClear().catch(() => undefined);
  if (session?.token) await logout(session.token).catch(() => undefined);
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
  // Deletions waiting for "Annuler" are the user's leaving: not sent, not shown to the next one.
  forgetRemovals();
  setBearerToken(null);
  resetTenantName();
  setAnon();
  resetUnremembered();
  await serialised(() => clearAndLogout(session)).catch(() => undefined);
}

/**
 * Restore the stored session at start-up: the layout at once from the stored record,
 * then the identity check. A refused session signs out; an unreachable identity server
 * leaves the user on the stored record. Never throws.
 */
export async function restoreSession(): Promise<void> {
  const stored = readStoredSession();
  if (!stored) {
    setAnon();
    return;
  }
  const { token: legacyToken, ...record } = stored;
  const token = typeof legacyToken === 'string' && legacyToken !== '' ? legacyToken : await loadSessionToken();
  if (token === null) {
    await signOut();
    return;
  }
  try {
    await activateSession({ ...record, token });
  } catch (error) {
    // Given up by a sign-out, which has done the rest.
    if (!(error instanceof AbandonedActivation)) await signOut();
    return;
  }
  // Only while this session is still the one signed in: a sign-out or another sign-in
  // during the check must not be undone by its late answer.
  const stillCurrent = () => currentSession()?.token === token;
  try {
    const fresh = await whoami(token);
    if (fresh === null) {
      if (stillCurrent()) await signOut();
    } else {
      await activation(fresh, stillCurrent);
    }
  } catch {
    // Offline or the identity server failing: work on from the stored record.
  }
}
