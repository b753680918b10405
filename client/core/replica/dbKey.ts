import { api } from '../api';
import { invoke } from '../bridge';

/**
 * The database key of `userId`: from the credential store, else from the API (and then
 * saved in the store). Return null when neither gives one; never throw. The key is
 * opaque: it is passed on as the replica's passphrase and never parsed or logged.
 */
export async function obtainDbKey(userId: string): Promise<string | null> {
  const stored = await invoke<unknown>('load_db_key', { keyId: userId }).catch(() => null);
  if (typeof stored === 'string' && stored !== '') return stored;

  let key: unknown;
  try {
    key = (await api.get<{ key?: unknown }>('/api/v1/sync/db-key'))?.key;
  } catch (error) {
    console.warn('[tavrin] db encryption key unavailable — opening the local database UNENCRYPTED', error);
    return null;
  }
  if (typeof key !== 'string' || key === '') return null;
  // Not saved: used for this run and fetched again at the next activation.
  await invoke('store_db_key', { keyId: userId, key }).catch(() => undefined);
  return key;
}
