import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../api';

export interface Reloadable<T> {
  /** What the last answer for the current path was read into; null until it comes. */
  value: T | null;
  /** The last request's failure for the current path, or null. */
  error: unknown;
  /** Clears the error and asks again, keeping the value shown until the answer replaces it. */
  reload: () => void;
}

interface Held<T> {
  path: string;
  value: T | null;
  error: unknown;
}

/**
 * GET `path` when the view opens, again on each reload and whenever the path changes,
 * reading the answer with `read` (a function that keeps its identity). A new path starts
 * from nothing, no value and no error, even back to a path answered before. Only the
 * latest request's answer is kept: one overtaken by a newer request, or arriving after the
 * view closed, is dropped. An answer `read` throws on is a failure.
 */
export function useReloadable<T>(path: string, read: (answer: unknown) => T): Reloadable<T> {
  const [held, setHeld] = useState<Held<T>>({ path, value: null, error: null });
  // Cleared in the same draw as the path changes: the last path's rows never show under the new one.
  if (held.path !== path) setHeld({ path, value: null, error: null });
  const requests = useRef({ latest: 0 });

  const request = useCallback(() => {
    const own = requests.current;
    const ticket = ++own.latest;
    const keep = (change: Partial<Held<T>>) => {
      if (ticket === own.latest) setHeld((now) => (now.path === path ? { ...now, ...change } : now));
    };
    api
      .get(path)
      .then(read)
      .then(
        (answer) => keep({ value: answer }),
        (failure: unknown) => keep({ error: failure }),
      );
  }, [path, read]);

  useEffect(() => {
    const own = requests.current;
    request();
    return () => {
      // The view is gone, or the path changed: whatever is still on its way is dropped.
      own.latest++;
    };
  }, [request]);

  const reload = useCallback(() => {
    setHeld((now) => ({ ...now, error: null }));
    request();
  }, [request]);

  const current = held.path === path ? held : { value: null, error: null };
  return { value: current.value, error: current.error, reload };
}
