import { currentBearer } from '../api';
import { valueStore } from '../store/valueStore';
import { countUnsent, sendUnsent } from '../queue/unsent';
import { getDb, hasReplica } from '../replica';
import { settleRemovals, SETTLE_REMOVALS_MS } from '../views/undo';
import { signOut } from './lifecycle';
import { currentSession, subscribeSession } from './store';

/**
 * Where a sign-out the user asked for stands: nothing asked; counting what the service
 * has not taken yet; sending it; or waiting for the user's word, `unsent` intents being
 * lost if they go on.
 */
export type SignOutRequest =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'sending'; unsent: number }
  | { phase: 'asking'; unsent: number };

const IDLE: SignOutRequest = { phase: 'idle' };
const request = valueStore<SignOutRequest>(IDLE);

/** The sign-out request now. */
export const currentSignOutRequest = request.get;
/** Call `listener` after every change of the request; return the unsubscribe function. */
export const subscribeSignOutRequest = request.subscribe;

/** How long sending may take before the user is asked all the same. */
export const SEND_BEFORE_ASKING_MS = 10_000;

// A session that ends by any other way ends its request with it.
subscribeSession(() => {
  if (currentSession() === null) request.set(IDLE);
});

// `work`'s answer, or `late()`'s when `work` takes longer than `ms`.
function within<T>(work: Promise<T>, ms: number, late: () => Promise<T>): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => late().then(resolve, reject), ms);
    work.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

/**
 * Sign out as the user asked: at once when nothing is left to send; otherwise send it
 * first, and when some is still unsent, ask (the request becomes `asking`) rather than
 * clear it. A replica that cannot be read has nothing to send: sign out. Never throws.
 */
export async function requestSignOut(): Promise<void> {
  if (request.get().phase !== 'idle') return;
  const session = currentSession();
  // Everything is sent under the session leaving, and stops with it.
  const bearer = currentBearer();
  if (session === null || !hasReplica()) return signOut();
  // Each step below waits: the request is still this one only while it is the same object.
  let mine: SignOutRequest = { phase: 'checking' };
  request.set(mine);
  // The identity check of a restore may renew the record meanwhile: the same user and
  // token is the same session.
  const sameSession = () => currentSession()?.userId === session.userId && currentSession()?.token === session.token;
  // False when the user gave the request up or the session ended; a request left behind
  // ends with it.
  const stillMine = () => {
    if (request.get() === mine && sameSession()) return true;
    if (request.get() === mine) request.set(IDLE);
    return false;
  };
  try {
    // Removals waiting for "Annuler" go first; one that cannot go joins the unsent work.
    await settleRemovals(SETTLE_REMOVALS_MS);
    if (!stillMine()) return;
    const database = getDb();
    const unsent = await countUnsent(database);
    if (!stillMine()) return;
    if (unsent > 0) {
      mine = { phase: 'sending', unsent };
      request.set(mine);
      // An expired session sends nothing: the user decides at once.
      const sending = bearer === null ? countUnsent(database) : sendUnsent(database, bearer);
      const left = await within(sending, SEND_BEFORE_ASKING_MS, () => countUnsent(database));
      if (!stillMine()) return;
      if (left > 0) {
        request.set({ phase: 'asking', unsent: left });
        return;
      }
    }
  } catch (error) {
    console.error('[tavrin] unsent intents could not be read before sign-out:', error);
    if (!stillMine()) return;
  }
  request.set(IDLE);
  await signOut();
}

/** The user keeps everything: the request ends and the session stays. */
export function cancelSignOut(): void {
  request.set(IDLE);
}

/** The user accepts to lose what is unsent: sign out now. Never throws. */
export async function confirmSignOut(): Promise<void> {
  request.set(IDLE);
  await signOut();
}
