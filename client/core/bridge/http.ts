import { encodeForm } from './formBody';
import { channel, invoke, type Channel } from './host';

/** Web request options plus the HTTP bridge's own settings. */
export interface BridgeRequestInit extends RequestInit {
  /** 0: return 3xx answers as they are; n: follow at most n redirects. */
  maxRedirections?: number;
  /** Milliseconds allowed to establish the connection. */
  connectTimeout?: number;
  proxy?: Record<string, unknown>;
  danger?: Record<string, unknown>;
  /** Told the host's failure when the body breaks off while it is read. */
  onBodyFailure?: (failure: unknown) => void;
  /**
   * Told how far the request body has gone, from 0 to 1: for a form, reading its files
   * fills the first half and sending the body the second.
   */
  onUploadProgress?: (fraction: number) => void;
}

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  rid: number;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const END_OF_BODY = 1;
const MORE_BODY = 0;

function cancelled(): Error {
  return new Error('Request cancelled');
}

// Cancelling is a courtesy to the host: the caller already has its answer, so a failure
// to cancel must not replace it.
function cancelQuietly(cmd: string, rid: number): void {
  invoke(cmd, { rid }).catch(() => undefined);
}

function definedOnly(values: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(values).filter(([, value]) => value !== undefined));
}

/**
 * Send a request through the host's HTTP bridge, outside the web view's cross-origin
 * rules, with the web platform's fetch contract. Caller headers win over those the
 * request derives from its body, so headers a page may not normally set (Origin) pass.
 * Throw "Request cancelled" on abort; bridge failures are raised unchanged.
 */
export async function bridgeFetch(input: string | URL | Request, options: BridgeRequestInit = {}): Promise<Response> {
  const { maxRedirections, connectTimeout, proxy, danger, signal, onBodyFailure, onUploadProgress, ...init } = options;
  if (signal?.aborted) throw cancelled();

  const isForm = init.body instanceof FormData;
  const readShare = isForm ? 0.5 : 0;
  const form = isForm
    ? await encodeForm(init.body as FormData, onUploadProgress && ((done, total) => onUploadProgress((done / total) * readShare)))
    : null;
  const request = new Request(input, form ? { ...init, body: undefined } : init);
  const body = form ? form.bytes : new Uint8Array(await request.arrayBuffer());
  const headers = new Headers(init.headers);
  if (form && !headers.has('content-type')) headers.set('content-type', form.contentType);
  request.headers.forEach((value, name) => {
    if (!headers.has(name)) headers.set(name, value);
  });
  const clientConfig = definedOnly({
    method: request.method,
    url: request.url,
    headers: [...headers],
    data: body.length > 0 ? body : null,
    maxRedirections,
    connectTimeout,
    proxy,
    danger,
  });

  const rid = await invoke<number>('plugin:http|fetch', { clientConfig });
  if (signal?.aborted) {
    cancelQuietly('plugin:http|fetch_cancel', rid);
    throw cancelled();
  }
  const onSent = onUploadProgress && body.length > 0
    ? (sent: number, total: number) => onUploadProgress(readShare + (sent / total) * (1 - readShare))
    : undefined;
  const head = await sendRequest(rid, signal, onSent);
  const stream = NULL_BODY_STATUSES.has(head.status) ? null : bodyStream(head.rid, signal, onBodyFailure);
  return toResponse(head, stream);
}

/** A channel for the host's {sent, total} messages, when someone listens. */
function progressChannel(onSent: ((sent: number, total: number) => void) | undefined): Channel | undefined {
  if (!onSent) return undefined;
  return channel((message) => {
    const { sent, total } = (message ?? {}) as { sent?: unknown; total?: unknown };
    if (typeof sent === 'number' && typeof total === 'number' && total > 0) onSent(Math.min(sent, total), total);
  });
}

async function sendRequest(
  rid: number,
  signal: AbortSignal | null | undefined,
  onSent: ((sent: number, total: number) => void) | undefined,
): Promise<ResponseHead> {
  const onAbort = () => cancelQuietly('plugin:http|fetch_cancel', rid);
  signal?.addEventListener('abort', onAbort, { once: true });
  const progress = progressChannel(onSent);
  let head: ResponseHead;
  try {
    head = await invoke<ResponseHead>('plugin:http|fetch_send', progress ? { rid, onProgress: progress } : { rid });
  } catch (error) {
    throw signal?.aborted ? cancelled() : error;
  } finally {
    progress?.close();
    signal?.removeEventListener('abort', onAbort);
  }
  // The head may have won the race against a late abort: its body is then unwanted.
  if (signal?.aborted) {
    cancelQuietly('plugin:http|fetch_cancel_body', head.rid);
    throw cancelled();
  }
  return head;
}

/**
 * The next non-empty piece of a response body, or null at its end. Empty pieces are
 * skipped: a stream pull that enqueues nothing would not be repeated.
 */
async function nextPiece(rid: number): Promise<Uint8Array | null> {
  for (;;) {
    const chunk = await invoke('plugin:http|fetch_read_body', { rid });
    const flag = chunk instanceof Uint8Array ? chunk.at(-1) : undefined;
    if (flag === END_OF_BODY) return null;
    if (flag !== MORE_BODY) throw new Error('malformed body chunk from the host');
    const piece = (chunk as Uint8Array).subarray(0, -1);
    if (piece.length > 0) return piece;
  }
}

/** A body stream that asks the host for the next piece only when it is read. */
function bodyStream(
  rid: number,
  signal: AbortSignal | null | undefined,
  onFailure: ((failure: unknown) => void) | undefined,
): ReadableStream<Uint8Array> {
  let finished = false;
  let onAbort = (): void => undefined;
  const finish = (): void => {
    finished = true;
    signal?.removeEventListener('abort', onAbort);
  };
  const discard = (): void => {
    finish();
    cancelQuietly('plugin:http|fetch_cancel_body', rid);
  };

  const source: UnderlyingDefaultSource<Uint8Array> = {
    start(controller) {
      onAbort = () => {
        if (finished) return;
        discard();
        controller.error(cancelled());
      };
      signal?.addEventListener('abort', onAbort, { once: true });
    },
    async pull(controller) {
      let piece: Uint8Array | null;
      try {
        piece = await nextPiece(rid);
      } catch (error) {
        if (!finished) {
          discard();
          onFailure?.(error);
          controller.error(error);
        }
        return;
      }
      if (finished) return;
      if (piece === null) {
        finish();
        controller.close();
      } else {
        controller.enqueue(piece);
      }
    },
    cancel() {
      if (!finished) discard();
    },
  };
  // A high-water mark of 0: nothing is fetched ahead, so an unread body costs nothing.
  return new ReadableStream(source, { highWaterMark: 0 });
}

function toResponse(head: ResponseHead, body: ReadableStream<Uint8Array> | null): Response {
  // The Response constructor refuses statuses outside 200-599 (101, 103): build with a
  // stand-in and show the real status.
  const representable = head.status >= 200 && head.status <= 599;
  const response = new Response(body, {
    status: representable ? head.status : 200,
    statusText: head.statusText,
    headers: head.headers,
  });
  Object.defineProperty(response, 'url', { value: head.url });
  if (!representable) {
    Object.defineProperties(response, { status: { value: head.status }, ok: { value: false } });
  }
  return response;
}
