import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { readEntries, SECRETS_PATH, type VaultEntry } from './vault';

export interface VaultList {
  /** The last list received; null until the first answer. */
  entries: VaultEntry[] | null;
  /** The last list call's failure, or null. */
  error: unknown;
  /** Asks again, keeping the list on screen until the answer replaces it. */
  reload: () => void;
}

/**
 * The vault's entries, asked once when the view opens and again on each reload. Only the
 * latest call's answer is kept; one that arrives after the view closed is dropped.
 */
export function useVaultList(): VaultList {
  const [entries, setEntries] = useState<VaultEntry[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const calls = useRef({ latest: 0 });

  const request = useCallback(() => {
    const own = calls.current;
    const ticket = ++own.latest;
    api
      .get(SECRETS_PATH)
      .then(readEntries)
      .then(
        (list) => ticket === own.latest && setEntries(list),
        (failure: unknown) => ticket === own.latest && setError(failure),
      );
  }, []);

  useEffect(() => {
    const own = calls.current;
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

  return { entries, error, reload };
}
