import type { Channel, HostBridge } from '../core/bridge/host';

export interface BridgeCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Handler = (args: Record<string, unknown>) => unknown;

/**
 * A stand-in for the host's bridge object: records every call and answers from the
 * handlers given per command (a thrown string becomes the rejection text, as the host
 * does). Unknown commands reject the way the host refuses them.
 */
export function installFakeBridge(
  handlers: Record<string, Handler> = {},
  options: { onChannel?: (deliver: (message: unknown) => void) => void; onClose?: (channelId: number) => void } = {},
): { calls: BridgeCall[] } {
  const calls: BridgeCall[] = [];
  let nextChannel = 1;
  const bridge: HostBridge = {
    invoke(cmd, args = {}) {
      calls.push({ cmd, args });
      const handler = handlers[cmd];
      if (!handler) return Promise.reject(`command ${cmd} not found`);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    channel(onMessage): Channel {
      options.onChannel?.(onMessage);
      const id = nextChannel++;
      return { id, close: () => options.onClose?.(id) };
    },
  };
  const target = globalThis as { window?: Partial<Window> };
  target.window ??= {} as Window;
  target.window.__TAVRIN__ = bridge;
  return { calls };
}

export function removeFakeBridge(): void {
  const target = globalThis as { window?: Partial<Window> };
  if (target.window) delete target.window.__TAVRIN__;
}

/** What the fake HTTP bridge answers to one request. */
export interface FakeAnswer {
  status?: number;
  statusText?: string;
  headers?: [string, string][];
  /** Body pieces, each delivered by one read. */
  body?: (string | Uint8Array)[];
  /** A server that accepted the connection and never answers: no head until cancelled. */
  hangs?: boolean;
  /** The host's failure text once the body pieces are read: an answer cut short. */
  breaksWith?: string;
}

export interface SentRequest {
  method: string;
  url: string;
  headers: [string, string][];
  data: Uint8Array | null;
  [setting: string]: unknown;
}

/**
 * A fake bridge speaking the host's HTTP protocol: every request gets `answer(request)`.
 * Returns the recorded calls and the requests as the host received them.
 */
export function installFakeHttp(answer: (request: SentRequest) => FakeAnswer = () => ({})) {
  const requests: SentRequest[] = [];
  const hanging = new Map<number, (reason: string) => void>();
  const bodies = new Map<number, Uint8Array[]>();
  const breaks = new Map<number, string>();
  const encoder = new TextEncoder();
  const { calls } = installFakeBridge({
    'plugin:http|fetch_and_send': ({ clientConfig, ticket }) => {
      const request = clientConfig as SentRequest;
      requests.push(request);
      const rid = requests.length;
      const found = { ...answer(request), url: request.url };
      if (found.hangs) {
        return new Promise((_, reject) => hanging.set(ticket as number, reject));
      }
      const pieces = (found.body ?? []).map((piece) => (typeof piece === 'string' ? encoder.encode(piece) : piece));
      const head = { status: found.status ?? 200, statusText: found.statusText ?? 'OK', url: found.url, headers: found.headers ?? [], rid: 1000 + rid };
      // As the host does with a short body (one piece, no long length announced): it comes
      // whole with its head.
      const announced = Number(head.headers.find(([name]) => name.toLowerCase() === 'content-length')?.[1] ?? 0);
      if (pieces.length <= 1 && found.breaksWith === undefined && announced <= SHORT_BODY_BYTES) {
        return headWithPiece(head, pieces[0] ?? new Uint8Array(), 1);
      }
      bodies.set(head.rid, pieces.map((piece) => withFlag(piece, 0)));
      if (found.breaksWith !== undefined) breaks.set(head.rid, found.breaksWith);
      return headWithPiece(head, new Uint8Array(), 0);
    },
    'plugin:http|fetch_read_body': ({ rid }) => {
      const piece = bodies.get(rid as number)?.shift();
      if (piece) return piece;
      const failure = breaks.get(rid as number);
      if (failure !== undefined) throw failure;
      return Uint8Array.of(1);
    },
    'plugin:http|fetch_cancel': ({ ticket }) => {
      hanging.get(ticket as number)?.('Request canceled');
    },
    'plugin:http|fetch_cancel_body': ({ rid }) => void bodies.delete(rid as number),
  });
  return { calls, requests };
}

// A body piece as the host sends it: the bytes, then one flag byte.
function withFlag(piece: Uint8Array, flag: number): Uint8Array {
  const chunk = new Uint8Array(piece.length + 1);
  chunk.set(piece);
  chunk[piece.length] = flag;
  return chunk;
}

// The most the host waits for before it answers a head with its whole body.
const SHORT_BODY_BYTES = 1024 * 1024;

/** The host's first answer: the head's JSON text and its length, a piece of the body, a flag. */
export function headWithPiece(head: object, piece: Uint8Array, flag: number): Uint8Array {
  const text = new TextEncoder().encode(JSON.stringify(head));
  const out = new Uint8Array(4 + text.length + piece.length + 1);
  new DataView(out.buffer).setUint32(0, text.length, true);
  out.set(text, 4);
  out.set(piece, 4 + text.length);
  out[out.length - 1] = flag;
  return out;
}

/** The header values a request carried under `name` (case-insensitive). */
export function headerValues(request: SentRequest, name: string): string[] {
  return request.headers.filter(([key]) => key.toLowerCase() === name.toLowerCase()).map(([, value]) => value);
}
