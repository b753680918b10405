import { useReloadable } from '../../core/views';
import { readEntries, SECRETS_PATH, type VaultEntry } from './vault';

export interface VaultList {
  /** The last list received; null until the first answer. */
  entries: VaultEntry[] | null;
  /** The last list call's failure, or null. */
  error: unknown;
  /** Asks again, keeping the list on screen until the answer replaces it. */
  reload: () => void;
}

/** The vault's entries, asked when the view opens and again on each reload; the latest answer wins. */
export function useVaultList(): VaultList {
  const { value, error, reload } = useReloadable(SECRETS_PATH, readEntries);
  return { entries: value, error, reload };
}
