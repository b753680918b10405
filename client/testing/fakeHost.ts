import { installFakeHttp, type BridgeCall, type FakeAnswer, type SentRequest } from './fakeBridge';

/** A credential-store command that fails with this host error text. */
export interface Failing {
  fails: string;
}

export interface FakeHostOptions {
  /** Answer of each HTTP request, by "METHOD path" without the base URL, else 404. */
  routes?: Record<string, FakeAnswer | ((request: SentRequest) => FakeAnswer)>;
  /** Credential-store commands made to fail. */
  failing?: Partial<Record<'load_db_key' | 'store_db_key' | 'delete_db_key', Failing>>;
}

const pathOf = (url: string) => url.replace(/^https?:\/\/[^/]+/, '');

/**
 * A host with an HTTP bridge answering from `routes` and a credential store kept in a
 * map. Every call, HTTP or credential store, lands in one ordered list.
 */
export function installFakeHost({ routes = {}, failing = {} }: FakeHostOptions = {}) {
  const store = new Map<string, string>();
  const { calls, requests } = installFakeHttp((request) => {
    const route = routes[`${request.method} ${pathOf(request.url)}`];
    if (route === undefined) return { status: 404, statusText: 'Not Found' };
    return typeof route === 'function' ? route(request) : route;
  });
  const credentialStore: Record<string, (args: Record<string, unknown>) => unknown> = {
    load_db_key: ({ keyId }) => store.get(String(keyId)) ?? null,
    store_db_key: ({ keyId, key }) => {
      store.set(String(keyId), String(key));
      return null;
    },
    delete_db_key: ({ keyId }) => {
      store.delete(String(keyId));
      return null;
    },
  };
  const bridge = window.__TAVRIN__;
  if (!bridge) throw new Error('the fake HTTP bridge is not installed');
  const http = bridge.invoke.bind(bridge);
  bridge.invoke = (cmd, args = {}) => {
    const command = credentialStore[cmd];
    if (!command) return http(cmd, args);
    calls.push({ cmd, args });
    const failure = failing[cmd as keyof typeof failing];
    return failure ? Promise.reject(failure.fails) : Promise.resolve(command(args));
  };
  return { calls: calls as BridgeCall[], requests, store };
}

/** The HTTP requests as "METHOD path" lines, in order. */
export const requestLines = (requests: SentRequest[]) => requests.map((r) => `${r.method} ${pathOf(r.url)}`);
