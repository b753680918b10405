import { useEffect, useState } from 'react';
import { api } from '../../core/api';

export type Answer<T> = { state: 'loading' } | { state: 'ready'; value: T } | { state: 'error'; error: unknown };

const LOADING = { state: 'loading' } as const;

/**
 * GET `path` from the business API while the view is shown and read the answer with
 * `read` (a function that keeps its identity). A new path starts from loading again; an
 * answer for a path no longer asked for, or arriving after the view closed, is dropped.
 * A failed request, or an answer `read` throws on, gives the error.
 */
export function useAnswer<T>(path: string, read: (answer: unknown) => T): Answer<T> {
  const [held, setHeld] = useState<{ path: string; answer: Answer<T> }>({ path, answer: LOADING });
  // Cleared as soon as the path changes, even back to a path answered before.
  if (held.path !== path) setHeld({ path, answer: LOADING });

  useEffect(() => {
    let wanted = true;
    api
      .get(path)
      .then(read)
      .then(
        (value) => wanted && setHeld({ path, answer: { state: 'ready', value } }),
        (error: unknown) => wanted && setHeld({ path, answer: { state: 'error', error } }),
      );
    return () => {
      wanted = false;
    };
  }, [path, read]);

  return held.path === path ? held.answer : LOADING;
}
