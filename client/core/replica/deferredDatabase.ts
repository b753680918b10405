import type { ReplicaDatabase } from './database';

/**
 * A replica database usable at once, whose calls wait for `created`: the sync client's
 * code is loaded when a replica is first opened, not with the page. Every call made
 * meanwhile runs, in order, once it is there; when `created` fails, every call fails with
 * its error, and watchers receive it as theirs.
 */
export function deferredDatabase(created: Promise<ReplicaDatabase>): ReplicaDatabase {
  // Nobody may be waiting yet: the failure is delivered through the calls.
  created.catch(() => undefined);
  return {
    waitForReady: () => created.then((db) => db.waitForReady()),
    execute: (sql, parameters) => created.then((db) => db.execute(sql, parameters)),
    getAll: <T>(sql: string, parameters?: unknown[]) => created.then((db) => db.getAll<T>(sql, parameters)),
    watch(sql, parameters, handler, options) {
      created.then(
        (db) => db.watch(sql, parameters, handler, options),
        (error: unknown) => {
          if (!options.signal?.aborted) handler.onError?.(error as Error);
        },
      );
    },
    connect: (connector, options) => created.then((db) => db.connect(connector, options)),
    disconnect: () => created.then((db) => db.disconnect()),
    disconnectAndClear: () => created.then((db) => db.disconnectAndClear()),
    close: () => created.then((db) => db.close()),
    // A worker started later is ended once it is there.
    endWorker: () => void created.then((db) => db.endWorker(), () => undefined),
    getCrudBatch: (limit) => created.then((db) => db.getCrudBatch(limit)),
    registerListener(listener) {
      let stop: (() => void) | null = null;
      let stopped = false;
      created.then(
        (db) => {
          if (!stopped) stop = db.registerListener(listener);
        },
        () => undefined,
      );
      return () => {
        stopped = true;
        stop?.();
      };
    },
  };
}
