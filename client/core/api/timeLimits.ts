import { UNREACHABLE } from '../text/failureText';

/** The kinds of calls through the HTTP bridge, each with its own time limits. */
export type CallKind = 'api' | 'upload';

export interface TimeLimits {
  /** Milliseconds allowed to establish the connection (the host enforces it). */
  connectMs: number;
  /** Milliseconds allowed from sending to the last byte of the answer. */
  totalMs: number;
}

export const CALL_LIMITS: Readonly<Record<CallKind, TimeLimits>> = Object.freeze({
  // Sign-in, identity checks and business-API calls: small answers someone waits for.
  api: { connectMs: 10_000, totalMs: 30_000 },
  // A whole file goes up in one request, possibly over a slow line.
  upload: { connectMs: 10_000, totalMs: 300_000 },
});

const seconds = (ms: number) => `${Math.round(ms / 1000)} s`;

/** The failure of a call that passed its total time limit. */
export function answerTooLate(limits: TimeLimits): Error {
  return new Error(`Le serveur n’a pas répondu à temps (délai de ${seconds(limits.totalMs)} dépassé)`);
}

// libcurl's texts for a connect limit reached: "Connection timed out after 10001
// milliseconds", "Failed to connect to … after 10001 ms: Timeout was reached".
const CONNECT_TIMED_OUT = /timed out|timeout was reached/i;

// The host's text for a URL its allow-list does not hold.
const NOT_ALLOWED = /not allowed/i;

/**
 * The failure the user reads for a failed call, in French whatever the host said: a
 * connect limit reached, a URL the program does not allow, or a service out of reach
 * (refused connection, no network, name not found). The host's own text stays as the
 * cause, for whoever reads the console.
 */
export function explainTransportFailure(failure: unknown, limits: TimeLimits): Error {
  const text = failure instanceof Error ? failure.message : String(failure);
  if (CONNECT_TIMED_OUT.test(text)) {
    return new Error(`Le serveur est injoignable (connexion non établie en ${seconds(limits.connectMs)})`, { cause: failure });
  }
  if (NOT_ALLOWED.test(text)) return new Error('Adresse refusée par le programme : elle ne fait pas partie des services autorisés', { cause: failure });
  return new Error(UNREACHABLE, { cause: failure });
}
