import { getDb, whenUsable } from '../replica';

export type Row = Record<string, unknown>;

export type LiveQueryState<T = Row> =
  | { state: 'loading' }
  | { state: 'ready'; rows: T[] }
  | { state: 'error'; error: unknown };

export const LOADING: LiveQueryState<never> = Object.freeze({ state: 'loading' });

/**
 * Watch a statement on the replica: `deliver` gets its rows at once and again after
 * every change of a table it reads, or the failure that ends the watching (the missing
 * replica included). Return the cancel function; nothing is delivered after it ran.
 */
export function watchQuery<T = Row>(sql: string, parameters: readonly unknown[], deliver: (state: LiveQueryState<T>) => void): () => void {
  const abort = new AbortController();
  const live = () => !abort.signal.aborted;
  const fail = (error: unknown) => {
    const isCancellation = error instanceof Error && error.name === 'AbortError';
    if (live() && !isCancellation) deliver({ state: 'error', error });
  };
  try {
    const db = getDb();
    db.watch(
      sql,
      [...parameters],
      {
        onResult: (result) => {
          if (live()) deliver({ state: 'ready', rows: (result.array ?? result.rows?._array ?? []) as T[] });
        },
        onError: fail,
      },
      { signal: abort.signal },
    );
    // A replica that failed to open never reports it to its watchers: they would wait
    // for it for ever. Its opening given up ends the watching like any other failure.
    whenUsable(db).catch(fail);
  } catch (error) {
    // Raised before watching began, so no cancellation can be on its way: report it
    // after the caller has its cancel function, like any other delivery.
    queueMicrotask(() => fail(error));
  }
  return () => abort.abort();
}
