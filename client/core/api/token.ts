// One slot for the whole page: session activation fills it, sign-out empties it, and
// each request reads it when it is built.
let token: string | null = null;

export function setBearerToken(value: string | null): void {
  token = value;
}

/** The signed-in user's session token, or null when nobody is signed in. */
export function currentBearerToken(): string | null {
  return token;
}
