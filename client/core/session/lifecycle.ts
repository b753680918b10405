import { resetTenantName, setBearerToken } from '../api';
import { closeAndClear, closeDb, hasReplica, obtainDbKey, openDb } from '../replica';
import { connectSync } from '../sync';
import { logout, passwordLogin, whoami } from './kratos';
import type { SessionRecord } from './record';
import { currentSession, setAnon, setAuthed } from './store';
import { forgetStoredSession, loadSessionToken, readStoredSession, storeSession } from './stored';

// Activations and sign-outs run one at a time, in the order they were asked for, so an
// activation never takes the replica of a sign-out still clearing it for its own, and a
// sign-out never leaves an activation half done.
let queue: Promise<unknown> = Promise.resolve();

function serialised<T>(task: () => Promise<T>): Promise<T> {
  const run = queue.then(task);
  queue = run.catch(() => undefined);
  return run;
}

async function activateNow(record: SessionRecord): Promise<void> {
  setBearerToken(record.token);
  const openedHere = !hasReplica();
  try {
    const key = await obtainDbKey(record.userId);
    openDb(record.userId, key);
    await storeSession(record);
  } catch (error) {
    // Nobody is signed in by this activation: leave no token or replica behind for the next one.
    if (currentSession() === null) setBearerToken(null);
    if (openedHere) await closeDb();
    throw error;
  }
  setAuthed(record);
  // Failures are kept in the sync error store and logged there; the user stays signed in.
  await connectSync().catch(() => undefined);
}

/**
 * Make `record` the signed-in session: bearer token, database key, replica, stored
 * session, authed state, then the first sync connection attempt. Throw when the key,
 * the replica or the stored session fails; the state is then unchanged.
 */
export function activateSession(record: SessionRecord): Promise<void> {
  return serialised(() => activateNow(record));
}

/** Sign in with e-mail and password; throw the error the login view shows. */
export async function signIn(email: string, password: string): Promise<void> {
  const record = await passwordLogin(email, password);
  await activateSession(record);
}

async function signOutNow(): Promise<void> {
  const session = currentSession();
  await forgetStoredSession();
  setBearerToken(null);
  resetTenantName();
  // The login view shows from here on, before the replica is cleared.
  setAnon();
  await closeAndClear().catch(() => undefined);
  if (session?.token) await logout(session.token).catch(() => undefined);
}

/** Forget the session and clear the replica; the database key stays. Never throws. */
export function signOut(): Promise<void> {
  return serialised(signOutNow).catch(() => undefined);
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
  } catch {
    await signOut();
    return;
  }
  // Only while this session is still the one signed in: a sign-out or another sign-in
  // during the check must not be undone by its late answer.
  const stillCurrent = () => currentSession()?.token === token;
  try {
    const fresh = await whoami(token);
    await serialised(async () => {
      if (!stillCurrent()) return;
      if (fresh === null) await signOutNow();
      else await activateNow(fresh);
    });
  } catch {
    // Offline or the identity server failing: work on from the stored record.
  }
}
