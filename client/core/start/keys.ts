// The names the start page's own script reads before the client's code has loaded (see
// startPage.ts), kept here, with nothing else, so that script carries no more than them.

/** The stored session record, without its token, in web storage. */
export const SESSION_KEY = 'tavrin.session';
/** The credential-store entry holding the session token; never web storage. */
export const SESSION_TOKEN_ENTRY = 'tavrin.session-token';
/** The unsent work sessions left behind, in web storage. */
export const WAITING_KEY = 'tavrin.waiting';
/** The theme chosen, in web storage. */
export const THEME_KEY = 'tavrin.theme';
