import type { bridgeFetch as BridgeFetch } from '../bridge/http';

let loading: Promise<typeof BridgeFetch> | undefined;

/**
 * fetch() through the host's HTTP bridge. "Origin" is sent empty, which the bridge takes
 * as "send no Origin at all", so the services never see the app origin. The bridge's
 * failures (refused URL, network down) are raised unchanged.
 */
export async function hostFetch(url: string, init: RequestInit = {}): Promise<Response> {
  loading ??= import('../bridge/http').then((module) => module.bridgeFetch);
  const send = await loading;
  const headers = new Headers(init.headers);
  headers.set('Origin', '');
  return send(url, { ...init, headers });
}
