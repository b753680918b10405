import type { BridgeRequestInit, bridgeFetch as BridgeFetch } from '../bridge/http';
import { answerTooLate, CALL_LIMITS, explainTransportFailure, type CallKind } from './timeLimits';

let loading: Promise<typeof BridgeFetch> | undefined;

export interface HostRequest<T> {
  kind: CallKind;
  url: string;
  init?: RequestInit;
  /** Told how far the request body has gone, from 0 to 1 (a long upload). */
  onUploadProgress?: (fraction: number) => void;
  /** Turns the answer into the result; reading the body counts against the time limit. */
  read: (response: Response) => Promise<T>;
  /** When it aborts, the request is given up at once and fails with its reason. */
  cancel?: AbortSignal;
}

function brokenAnswer(failure: unknown): Error {
  return new Error('La réponse du serveur a été interrompue avant la fin ; réessayez.', { cause: failure });
}

function cancelReason(signal: AbortSignal | undefined): unknown {
  return signal?.reason instanceof Error ? signal.reason : new Error('Requête annulée');
}

/**
 * One request through the host's HTTP bridge, within the time limits of its kind. "Origin"
 * is sent empty, which the bridge takes as "send no Origin at all", so the services never
 * see the app origin. Resolve with what `read` makes of the answer. Throw the French
 * time-limit error when the connection or the whole exchange takes too long, the cancel
 * signal's reason when it aborts (both at once, without waiting for the host; nothing is
 * sent when it has aborted already), a French error when the answer breaks off while `read` takes it in, and a French error for the
 * bridge's other failures (refused URL, network down), the host's text as its cause.
 */
export function hostRequest<T>({ kind, url, init = {}, onUploadProgress, read, cancel }: HostRequest<T>): Promise<T> {
  // Cancelled before it left (its session has ended): nothing is sent at all.
  if (cancel?.aborted) return Promise.reject(cancelReason(cancel));
  const limits = CALL_LIMITS[kind];
  const abort = new AbortController();
  return new Promise<T>((resolve, reject) => {
    // The caller is answered at once; cancelling the transfer only frees the host.
    const giveUp = (reason: unknown) => {
      reject(reason);
      abort.abort();
    };
    const timer = setTimeout(() => giveUp(answerTooLate(limits)), limits.totalMs);
    const onCancel = () => giveUp(cancelReason(cancel));
    cancel?.addEventListener('abort', onCancel, { once: true });

    const headers = new Headers(init.headers);
    headers.set('Origin', '');
    // A body that breaks off (connection closed early) fails `read` with whatever the
    // engine makes of it; the user is told in French, the caller's own errors stay theirs.
    let bodyFailure: { failure: unknown } | undefined;
    const options: BridgeRequestInit = {
      ...init,
      headers,
      signal: abort.signal,
      connectTimeout: limits.connectMs,
      onBodyFailure: (failure) => (bodyFailure = { failure }),
      onUploadProgress,
    };
    loading ??= import('../bridge/http').then((module) => module.bridgeFetch);
    loading
      .then((send) =>
        send(url, options).catch((failure: unknown) => {
          throw explainTransportFailure(failure, limits);
        }),
      )
      .then((response) =>
        read(response).catch((failure: unknown) => {
          throw bodyFailure ? brokenAnswer(bodyFailure.failure) : failure;
        }),
      )
      .then(resolve, reject)
      .finally(() => {
        clearTimeout(timer);
        cancel?.removeEventListener('abort', onCancel);
      });
  });
}
