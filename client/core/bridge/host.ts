/** A channel the host can send messages to; its JSON form names it to the host. */
export interface Channel {
  readonly id: number;
  close(): void;
}

/** The object the host defines in every page before any page script runs. */
export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  channel(onMessage: (message: unknown) => void): Channel;
}

declare global {
  interface Window {
    __TAVRIN__?: HostBridge;
  }
}

function bridge(): HostBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TAVRIN__;
}

function requireBridge(): HostBridge {
  const found = bridge();
  if (!found) throw new Error('host bridge unavailable — the client is not running inside the host');
  return found;
}

/** Whether the page runs inside the host (its bridge object is present). */
export function insideHost(): boolean {
  return bridge() !== undefined;
}

/**
 * Call a host command. Resolve with its JSON answer (byte values arrive as Uint8Array).
 * Reject with the host's error text unchanged; throw an Error outside the host.
 */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return requireBridge().invoke(cmd, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Open a channel whose messages the host delivers in order. Throw outside the host. */
export function channel(onMessage: (message: unknown) => void): Channel {
  return requireBridge().channel(onMessage);
}
