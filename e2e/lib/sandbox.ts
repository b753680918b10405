// The sandbox's loopback control port: pause services, fail routes, write rows as the
// service would. Its port is the deployment file's.

import { controlUrl } from './deployment.ts';

export async function control<T = unknown>(method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(controlUrl + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`control ${method} ${path}: ${response.status} ${text}`);
  return (text ? JSON.parse(text) : undefined) as T;
}

export type ServiceName = 'identity' | 'api' | 'sync' | 'updates';

/** Close the service's port ("refuse"), or accept connections and never answer ("hang"). */
export const pauseService = (name: ServiceName, mode: 'refuse' | 'hang' = 'refuse') => control('POST', `/services/${name}/pause`, { mode });
export const resumeService = (name: ServiceName) => control('POST', `/services/${name}/resume`);

/** Make the next `times` requests to `path` on `service` answer `status`. */
export const failRoute = (service: ServiceName, path: string, status: number, times = 1) =>
  control('POST', '/faults', { service, path, status, times });
export const clearFaults = () => control('DELETE', '/faults');

export interface FaultSpec {
  service: ServiceName;
  path: string;
  /**
   * "status": `status` with `body` instead of the service; "cut": the answer's head and half
   * its body, then the connection closes; "drop": the sync stream closes where a checkpoint
   * would complete; "slow": the answer comes `delay_ms` late; "large": `status` with `body`
   * whose "{fill}" becomes `fill_bytes` letters, streamed without a length.
   */
  kind: 'status' | 'cut' | 'drop' | 'slow' | 'large';
  method?: string;
  times?: number;
  delay_ms?: number;
  status?: number;
  body?: string;
  fill_bytes?: number;
}
export const addFault = (fault: FaultSpec) => control('POST', '/faults', fault);
export const pendingFaults = () => control<FaultSpec[]>('GET', '/faults');

/** The domain events the service logged for an entity, oldest first. */
export const serverEvents = (entityId: string) =>
  control<{ type: string }[]>('GET', `/events?entity_id=${encodeURIComponent(entityId)}`);

/** The replies the service sent for an item, oldest first. */
export const serverReplies = (itemId: string) =>
  control<{ body: string }[]>('GET', `/replies?item_id=${encodeURIComponent(itemId)}`);

/** The contacts the service holds with this e-mail, in every organisation, oldest first. */
export const serverContacts = (email: string) =>
  control<{ tenant_id: string; display_name: string; phone: string; company: string }[]>('GET', `/contacts?email=${encodeURIComponent(email)}`);

/** A synced row as the service holds it, or null. */
export async function serverRow(table: string, id: string): Promise<Record<string, unknown> | null> {
  return control<Record<string, unknown>>('GET', `/rows/${table}/${id}`).catch(() => null);
}

/** Write a synced row on the service side; the sync service streams it. */
export const putServerRow = (table: string, row: Record<string, unknown>) => control('PUT', `/rows/${table}`, row);

export const demoPassword = 'tavrin-demo';

/** A write the API received: under which account (null when its token was refused), and its answer. */
export interface Received {
  method: string;
  path: string;
  email: string | null;
  status: number;
}

/** The writes the API received on `path` (a prefix), oldest first. */
export const receivedOn = (path: string) => control<Received[]>('GET', `/received?path=${encodeURIComponent(path)}`);

/** End every live session of `email` on the identity server, as an expiry or a revocation would. */
export const revokeSessions = (email: string) => control<{ revoked: number }>('POST', '/sessions/revoke', { email });
