import { afterNextFrame } from '../start/frame';
import type { ReplicaDatabase, ReplicaOptions } from './database';
import { deferredDatabase } from './deferredDatabase';

let loading: Promise<typeof import('./sdkDatabase')> | null = null;

/**
 * Load the sync client's code, once: with the first replica opened. A failed load is tried
 * again by the next call.
 */
function loadSyncClient(): Promise<typeof import('./sdkDatabase')> {
  loading ??= import('./sdkDatabase').catch((error: unknown) => {
    loading = null;
    throw error;
  });
  return loading;
}

/**
 * The sync client's database for one replica file (see sdkDatabase.ts), usable at once.
 * The SDK's code, a large part of the client, is not loaded with the page: the login view
 * never waits for it. Nor does the layout a session opens its first replica under: the
 * SDK's code is run, and its worker started, on the page's thread, so they wait for the
 * frame that draws it (its reads wait for the database anyway). The file is opened once
 * `after` has settled: when the same file is opened again, its previous database must have
 * let go of it first.
 */
export function createPowerSyncDatabase(options: ReplicaOptions, after: Promise<unknown> = Promise.resolve()): ReplicaDatabase {
  const code = loading ?? afterNextFrame().then(loadSyncClient);
  const released = after.catch(() => undefined);
  latest = Promise.all([code, released]).then(([{ createSdkDatabase }]) => createSdkDatabase(options));
  return deferredDatabase(latest);
}

let latest: Promise<ReplicaDatabase> | null = null;

/** The sync client's own database behind the replica opened last, once created: for benchmarks that time its writes. */
export const latestSdkDatabase = (): Promise<ReplicaDatabase> | null => latest;
