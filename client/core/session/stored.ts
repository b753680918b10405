import { invoke } from '../bridge';
import { keepInCredentialStore } from '../replica';
import { SESSION_KEY, SESSION_TOKEN_ENTRY } from '../start/keys';
import type { SessionRecord } from './record';

export { SESSION_KEY, SESSION_TOKEN_ENTRY };

/** What restore finds: the stored record, whose `token` only records of earlier versions carry. */
export type StoredSession = Omit<SessionRecord, 'token'> & { token?: unknown };

/**
 * The stored record, or null when there is none. An unreadable record is removed and
 * counts as none.
 */
export function readStoredSession(): StoredSession | null {
  const text = localStorage.getItem(SESSION_KEY);
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    const userId = typeof value === 'object' && value !== null ? (value as { userId?: unknown }).userId : undefined;
    // Without a user id there is no replica to reopen: as unreadable as broken JSON.
    if (typeof userId !== 'string' || userId === '') throw new TypeError('not a session record');
    const record = value as Record<string, unknown>;
    const member = (name: string) => (typeof record[name] === 'string' ? (record[name] as string) : '');
    const roles = Array.isArray(record.roles) ? record.roles.filter((role): role is string => typeof role === 'string') : [];
    return { userId, tenantId: member('tenantId'), email: member('email'), roles, expiresAt: member('expiresAt'), token: record.token };
  } catch {
    localStorage.removeItem(SESSION_KEY);
    return null;
  }
}

/**
 * Whose record is stored now (user and organisation), without changing anything: null when
 * there is none or it cannot be read. Read before the restore, it names the user the
 * previous run was signed in as.
 */
export function storedSessionOwner(): { userId: string; tenantId: string } | null {
  let value: unknown;
  try {
    value = JSON.parse(localStorage.getItem(SESSION_KEY) ?? 'null');
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { userId, tenantId } = value as { userId?: unknown; tenantId?: unknown };
  if (typeof userId !== 'string' || userId === '') return null;
  return { userId, tenantId: typeof tenantId === 'string' ? tenantId : '' };
}

/**
 * The token in the credential store, or null when there is none or the store fails: its
 * answer `asked` when the caller has already asked for it.
 */
export async function loadSessionToken(
  asked: Promise<unknown> = invoke<unknown>('load_db_key', { keyId: SESSION_TOKEN_ENTRY }),
): Promise<string | null> {
  const token = await asked.catch(() => null);
  return typeof token === 'string' && token !== '' ? token : null;
}

/**
 * Keep the session token in the credential store. Resolve with whether the store kept it;
 * never throw: without it the session works for this run and is not remembered.
 */
export function storeSessionToken(token: string): Promise<boolean> {
  return keepInCredentialStore(SESSION_TOKEN_ENTRY, token);
}

/** Keep the record, without its token, in web storage. */
export function rememberSession(record: SessionRecord): void {
  // JSON leaves out members whose value is undefined.
  localStorage.setItem(SESSION_KEY, JSON.stringify({ ...record, token: undefined }));
}

/** Remove the stored record, leaving the token entry as it is. */
export function forgetSessionRecord(): void {
  localStorage.removeItem(SESSION_KEY);
}

/** Remove the stored record and the token entry; a failure to delete the entry is ignored. */
export async function forgetStoredSession(): Promise<void> {
  forgetSessionRecord();
  await invoke('delete_db_key', { keyId: SESSION_TOKEN_ENTRY }).catch(() => undefined);
}
