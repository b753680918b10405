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

export const pauseService = (name: ServiceName) => control('POST', `/services/${name}/pause`, { mode: 'refuse' });
export const resumeService = (name: ServiceName) => control('POST', `/services/${name}/resume`);

/** Make the next `times` requests to `path` on `service` answer `status`. */
export const failRoute = (service: ServiceName, path: string, status: number, times = 1) =>
  control('POST', '/faults', { service, path, status, times });
export const clearFaults = () => control('DELETE', '/faults');

/** A synced row as the service holds it, or null. */
export async function serverRow(table: string, id: string): Promise<Record<string, unknown> | null> {
  return control<Record<string, unknown>>('GET', `/rows/${table}/${id}`).catch(() => null);
}

/** Write a synced row on the service side; the sync service streams it. */
export const putServerRow = (table: string, row: Record<string, unknown>) => control('PUT', `/rows/${table}`, row);

export const demoPassword = 'tavrin-demo';
