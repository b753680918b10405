// One slot for the whole page: session activation fills it, sign-out empties it, and
// each request reads it when it is built.
let token: string | null = null;
let held = new AbortController();

/**
 * A session's credential as it was when some work began: its token, and a signal that
 * aborts the moment that token stops being the one held (sign-out, expiry, another user).
 * Work carried out later on behalf of that session sends this token, never the one held
 * by then.
 */
export interface Bearer {
  readonly token: string;
  readonly ended: AbortSignal;
}

/** The error of work refused because the session it belonged to has ended. */
export class SessionEnded extends Error {
  override readonly name = 'SessionEnded';
  constructor() {
    super('Requête annulée : la session a pris fin');
  }
}

/**
 * Hold `value` as the bearer token. Replacing a token gives up every request still
 * running under the old one: its answer would belong to a session that has ended.
 */
export function setBearerToken(value: string | null): void {
  if (value === token) return;
  token = value;
  held.abort(new SessionEnded());
  held = new AbortController();
}

/** The signed-in user's session token, or null when nobody is signed in. */
export function currentBearerToken(): string | null {
  return token;
}

/** Aborts when the token held now is replaced or emptied. */
export function bearerTokenSignal(): AbortSignal {
  return held.signal;
}

/** The token held now with the signal of its end; null when nobody is signed in. */
export function currentBearer(): Bearer | null {
  return token === null ? null : { token, ended: held.signal };
}

type RefusalListener = (token: string) => void;
const refusalListeners = new Set<RefusalListener>();

/**
 * Hear every token the business API refused as a session (401): the session store
 * decides what that means. Return the unsubscribe function.
 */
export function onTokenRefused(listener: RefusalListener): () => void {
  refusalListeners.add(listener);
  return () => refusalListeners.delete(listener);
}

export function tokenRefused(refused: string): void {
  for (const listener of [...refusalListeners]) listener(refused);
}
