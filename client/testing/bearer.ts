import type { Bearer } from '../core/api';

/** A session that has not ended, as a delivery carries it. */
export const liveBearer = (token = 'session-token'): Bearer => ({ token, ended: new AbortController().signal });
