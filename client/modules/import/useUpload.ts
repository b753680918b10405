import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from './lines';

export type UploadState<T> =
  | { state: 'idle' }
  | { state: 'busy' }
  | { state: 'done'; value: T }
  | { state: 'failed'; message: string };

/**
 * One section's upload: `run` marks it busy, clearing its previous outcome, then holds
 * the result or the failure's text. Resolves true on success. An answer arriving after
 * the view is gone is dropped; the upload itself is not cancelled.
 */
export function useUpload<T>(): [UploadState<T>, (send: () => Promise<T>) => Promise<boolean>] {
  const [state, setState] = useState<UploadState<T>>({ state: 'idle' });
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const run = useCallback(async (send: () => Promise<T>) => {
    setState({ state: 'busy' });
    try {
      const value = await send();
      if (mounted.current) setState({ state: 'done', value });
      return true;
    } catch (failure) {
      if (mounted.current) setState({ state: 'failed', message: failureText(failure) });
      return false;
    }
  }, []);
  return [state, run];
}
