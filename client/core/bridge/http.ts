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
function cancelQuietly(cmd: string, args: Record<string, number>): void {
  invoke(cmd, args).catch(() => undefined);
}

// The page's names for its requests in flight (see sendRequest): never reused.
let nextTicket = 1;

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

  const ticket = nextTicket++;
  const onSent = onUploadProgress && body.length > 0
    ? (sent: number, total: number) => onUploadProgress(readShare + (sent / total) * (1 - readShare))
    : undefined;
  const { head, piece, over } = await sendRequest(clientConfig, ticket, signal, onSent);
  if (NULL_BODY_STATUSES.has(head.status)) {
    if (!over) cancelQuietly('plugin:http|fetch_cancel_body', { rid: head.rid });
    return toResponse(head, null);
  }
  return toResponse(head, bodyStream(head.rid, over ? [piece, null] : [piece], signal, onBodyFailure));
}

/** A channel for the host's {sent, total} messages, when someone listens. */
function progressChannel(onSent: ((sent: number, total: number) => void) | undefined): Channel | undefined {
  if (!onSent) return undefined;
  return channel((message) => {
    const { sent, total } = (message ?? {}) as { sent?: unknown; total?: unknown };
    if (typeof sent === 'number' && typeof total === 'number' && total > 0) onSent(Math.min(sent, total), total);
  });
}

/** The head and the first piece of the body, as the host answers them in one call. */
interface FirstAnswer {
  head: ResponseHead;
  piece: Uint8Array;
  /** The piece is the whole body, and the host has already released its handle. */
  over: boolean;
}

function malformed(): Error {
  return new Error('malformed answer from the host');
}

/**
 * Reads the host's answer: the length of the head's JSON text (4 bytes, little-endian),
 * that text, the first piece of the body, then one end flag byte.
 */
function readFirstAnswer(answer: unknown): FirstAnswer {
  if (!(answer instanceof Uint8Array) || answer.length < 5) throw malformed();
  const length = new DataView(answer.buffer, answer.byteOffset, 4).getUint32(0, true);
  const flag = answer[answer.length - 1];
  if (4 + length + 1 > answer.length || (flag !== END_OF_BODY && flag !== MORE_BODY)) throw malformed();
  let head: ResponseHead;
  try {
    head = JSON.parse(new TextDecoder().decode(answer.subarray(4, 4 + length))) as ResponseHead;
  } catch {
    throw malformed();
  }
  if (!head || typeof head.status !== 'number' || typeof head.rid !== 'number' || !Array.isArray(head.headers)) {
    throw malformed();
  }
  return { head, piece: answer.subarray(4 + length, answer.length - 1), over: flag === END_OF_BODY };
}

async function sendRequest(
  clientConfig: Record<string, unknown>,
  ticket: number,
  signal: AbortSignal | null | undefined,
  onSent: ((sent: number, total: number) => void) | undefined,
): Promise<FirstAnswer> {
  const onAbort = () => cancelQuietly('plugin:http|fetch_cancel', { ticket });
  signal?.addEventListener('abort', onAbort, { once: true });
  const progress = progressChannel(onSent);
  let first: FirstAnswer;
  try {
    const args = progress ? { clientConfig, ticket, onProgress: progress } : { clientConfig, ticket };
    first = readFirstAnswer(await invoke('plugin:http|fetch_and_send', args));
  } catch (error) {
    throw signal?.aborted ? cancelled() : error;
  } finally {
    progress?.close();
    signal?.removeEventListener('abort', onAbort);
  }
  // The answer may have won the race against a late abort: its body is then unwanted.
  if (signal?.aborted) {
    if (!first.over) cancelQuietly('plugin:http|fetch_cancel_body', { rid: first.head.rid });
    throw cancelled();
  }
  return first;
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

/**
 * A body stream that starts with what came with the head (`known`: pieces, null for the
 * end) and asks the host for the rest once it is read. While one piece is handed out the
 * next is already asked for, so that the host's socket, the way over and the reader's own
 * work overlap; nothing is asked before the first read.
 */
function bodyStream(
  rid: number,
  known: (Uint8Array | null)[],
  signal: AbortSignal | null | undefined,
  onFailure: ((failure: unknown) => void) | undefined,
): ReadableStream<Uint8Array> {
  const queued = known.filter((piece) => piece === null || piece.length > 0);
  let ahead: Promise<Uint8Array | null> | null = null;
  let finished = false;
  let onAbort = (): void => undefined;
  const finish = (): void => {
    finished = true;
    signal?.removeEventListener('abort', onAbort);
  };
  const discard = (): void => {
    const hostHasIt = !queued.includes(null);
    finish();
    if (hostHasIt) cancelQuietly('plugin:http|fetch_cancel_body', { rid });
  };
  const askAhead = (): void => {
    ahead = nextPiece(rid);
    ahead.catch(() => undefined); // read by the next pull, or dropped with the stream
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
      let piece: Uint8Array | null | undefined = queued.shift();
      if (piece === undefined) {
        try {
          piece = await (ahead ?? nextPiece(rid));
        } catch (error) {
          if (!finished) {
            discard();
            onFailure?.(error);
            controller.error(error);
          }
          return;
        } finally {
          ahead = null;
        }
      }
      if (finished) return;
      if (piece === null) {
        finish();
        controller.close();
        return;
      }
      if (queued.length === 0) askAhead();
      controller.enqueue(piece);
    },
    cancel() {
      if (!finished) discard();
    },
  };
  // A high-water mark of 0: nothing is read before the caller reads.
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
