import { api } from '../api';
import { invoke } from '../bridge';
import { warn } from '../log';
import { keepInCredentialStore } from './credentialStore';

/** The longest key the credential store keeps, in UTF-16 units. */
const MAX_DB_KEY_LENGTH = 1280;

// eslint-disable-next-line no-control-regex -- control characters are what is refused
const CONTROL = /[\u0000-\u001f\u007f]/;

/**
 * Whether `value` can serve as a database key: text, not blank, that the credential store
 * can keep, without control characters (a NUL would cut the passphrase short). Anything
 * else from the store or the service is no key at all.
 */
export function usableDbKey(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '' && value.length <= MAX_DB_KEY_LENGTH && !CONTROL.test(value);
}

const UNENCRYPTED = '[tavrin] db encryption key unavailable — opening the local database UNENCRYPTED';

// The console for the developer, the host log for a trace on this computer; never the key.
function noKey(reason: unknown): null {
  console.warn(UNENCRYPTED, reason);
  const why = reason instanceof Error ? reason.message : String(reason);
  warn(`${UNENCRYPTED}: ${why}`).catch(() => undefined);
  return null;
}

/** The credential store's answer for the database key of `userId`, null when it fails; never rejects. */
export function readStoredDbKey(userId: string): Promise<unknown> {
  return invoke<unknown>('load_db_key', { keyId: userId }).catch(() => null);
}

/**
 * The database key of `userId`: from the credential store (its answer `stored`, when the
 * caller has already asked for it), else from the API (and then saved in the store).
 * Return null when neither gives a usable one, after logging why; never throw. The key is
 * opaque: it is passed on as the replica's passphrase and never parsed or logged.
 */
export async function obtainDbKey(userId: string, stored: Promise<unknown> = readStoredDbKey(userId)): Promise<string | null> {
  const answer = await stored;
  if (usableDbKey(answer)) return answer;
  if (answer !== null && answer !== undefined) {
    warn('[tavrin] the stored db encryption key is not usable — asking the service for it').catch(() => undefined);
  }

  let key: unknown;
  try {
    key = (await api.get<{ key?: unknown }>('/api/v1/sync/db-key'))?.key;
  } catch (error) {
    return noKey(error);
  }
  if (key === undefined || key === null) return noKey('the service answered no key');
  if (!usableDbKey(key)) return noKey('the service answered a malformed key');
  // Saved in the credential store without waiting: a store that prompts or hangs must not
  // hold the sign-in. Should the store not keep it, the key serves this run and is fetched
  // again at the next activation.
  void keepInCredentialStore(userId, key);
  return key;
}
