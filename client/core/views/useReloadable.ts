import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../api';

export interface Reloadable<T> {
  /** What the last answer was read into; null until the first answer. */
  value: T | null;
  /** The last request's failure, or null. */
  error: unknown;
  /** Clears the error and asks again, keeping the value shown until the answer replaces it. */
  reload: () => void;
}

/**
 * GET `path` when the view opens and again on each reload, reading the answer with `read`.
 * Only the latest request's answer is kept: one overtaken by a newer request, or arriving
 * after the view closed, is dropped.
 */
export function useReloadable<T>(path: string, read: (answer: unknown) => T): Reloadable<T> {
  const [value, setValue] = useState<T | null>(null);
  const [error, setError] = useState<unknown>(null);
  const requests = useRef({ latest: 0 });

  const request = useCallback(() => {
    const own = requests.current;
    const ticket = ++own.latest;
    api
      .get(path)
      .then(read)
      .then(
        (answer) => ticket === own.latest && setValue(() => answer),
        (failure: unknown) => ticket === own.latest && setError(failure),
      );
  }, [path, read]);

  useEffect(() => {
    const own = requests.current;
    request();
    return () => {
      // The view is gone: whatever is still on its way is dropped.
      own.latest++;
    };
  }, [request]);

  const reload = useCallback(() => {
    setError(null);
    request();
  }, [request]);

  return { value, error, reload };
}
