import { useCallback, useEffect, useState } from 'react';
import { api } from '../../core/api';

export type Answer<T> = { state: 'loading' } | { state: 'ready'; value: T } | { state: 'error'; error: unknown };

const LOADING = { state: 'loading' } as const;

/**
 * GET `path` from the business API while the view is shown and read the answer with
 * `read` (a function that keeps its identity); `retry` asks again. A new path, or a retry,
 * starts from loading again; an answer for a request no longer wanted, or arriving after
 * the view closed, is dropped. A failed request, or an answer `read` throws on, gives the
 * error.
 */
export function useAnswer<T>(path: string, read: (answer: unknown) => T): Answer<T> & { retry: () => void } {
  const [attempt, setAttempt] = useState(0);
  const request = `${attempt}:${path}`;
  const [held, setHeld] = useState<{ request: string; answer: Answer<T> }>({ request, answer: LOADING });
  // Cleared as soon as the path changes, even back to a path answered before.
  if (held.request !== request) setHeld({ request, answer: LOADING });

  useEffect(() => {
    let wanted = true;
    api
      .get(path)
      .then(read)
      .then(
        (value) => wanted && setHeld({ request, answer: { state: 'ready', value } }),
        (error: unknown) => wanted && setHeld({ request, answer: { state: 'error', error } }),
      );
    return () => {
      wanted = false;
    };
  }, [path, read, request]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { ...(held.request === request ? held.answer : LOADING), retry };
}
