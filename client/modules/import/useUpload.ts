import { useCallback, useEffect, useRef, useState } from 'react';
import { reachedPercent } from '../../core/views';
import { failureText } from '../../core/text';

export type UploadState<T> =
  | { state: 'idle' }
  | { state: 'busy'; reached: number }
  | { state: 'done'; value: T }
  | { state: 'failed'; message: string };

/** Sends the upload, telling how far it has gone from 0 to 1. */
export type Send<T> = (onProgress: (fraction: number) => void) => Promise<T>;

/**
 * One section's upload: `run` marks it busy, clearing its previous outcome, then holds
 * the result or the failure's text. While busy it holds the whole percents reached.
 * Resolves true on success. An answer arriving after the view is gone is dropped; the
 * upload itself is not cancelled.
 */
export function useUpload<T>(): [UploadState<T>, (send: Send<T>) => Promise<boolean>] {
  const [state, setState] = useState<UploadState<T>>({ state: 'idle' });
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const run = useCallback(async (send: Send<T>) => {
    setState({ state: 'busy', reached: 0 });
    const onProgress = (fraction: number) => {
      const reached = reachedPercent(fraction);
      if (mounted.current) setState((now) => (now.state === 'busy' && now.reached !== reached ? { state: 'busy', reached } : now));
    };
    try {
      const value = await send(onProgress);
      if (mounted.current) setState({ state: 'done', value });
      return true;
    } catch (failure) {
      if (mounted.current) setState({ state: 'failed', message: failureText(failure) });
      return false;
    }
  }, []);
  return [state, run];
}
