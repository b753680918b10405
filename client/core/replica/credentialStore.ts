import { invoke } from '../bridge';
import { valueStore } from '../store/valueStore';

// Whether the system's credential store failed to keep something this session: the
// session and the database key are then not remembered on this computer.
const unremembered = valueStore(false);

/** Whether the credential store refused to keep the session or the key; false after a sign-out. */
export const currentUnremembered = unremembered.get;
/** Call `listener` after every change of `currentUnremembered`; return the unsubscribe function. */
export const subscribeUnremembered = unremembered.subscribe;

/** Forget that the store failed: a new session asks it again. */
export function resetUnremembered(): void {
  unremembered.set(false);
}

/**
 * Keep `value` in the credential store under `keyId`. Resolve with whether the store kept
 * it; never throw. The store's own texts (English, the platform's) are not for the user:
 * a failure only marks the session as not remembered, which the status bar tells in French.
 */
export async function keepInCredentialStore(keyId: string, value: string): Promise<boolean> {
  try {
    await invoke('store_db_key', { keyId, key: value });
    return true;
  } catch {
    unremembered.set(true);
    return false;
  }
}
