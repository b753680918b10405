// One slot for the whole page: session activation fills it, sign-out empties it, and
// each request reads it when it is built.
let token: string | null = null;
let held = new AbortController();

/**
 * Hold `value` as the bearer token. Replacing a token gives up every request still
 * running under the old one: its answer would belong to a session that has ended.
 */
export function setBearerToken(value: string | null): void {
  if (value === token) return;
  token = value;
  held.abort(new Error('Requête annulée : la session a pris fin'));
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
