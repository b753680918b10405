import { sortedByName } from '../../core/text';
/** An entry of the vault as the list call gives it: no secret part. */
export interface VaultEntry {
  /** Storage key of the entry; the delete call names it. */
  name: string;
  /** The name shown; identifies the selection and keys the read call. */
  logicalName: string;
  category: string;
  description: string;
}

/** The secret part of an entry, answered by the read call only. */
export interface SecretPart {
  url: string;
  username: string;
  password: string;
}

export type SecretField = keyof SecretPart;

export const SECRETS_PATH = '/api/v1/vault/secrets';

/** The read call's path: the logical name travels as one encoded path segment. */
export const readPath = (logicalName: string): string => `${SECRETS_PATH}/${encodeURIComponent(logicalName)}`;

/** The delete call's path, keyed by the entry's storage name. */
export const deletePath = (name: string): string => `${SECRETS_PATH}/${encodeURIComponent(name)}`;

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/**
 * The entries of a list answer in natural French order of their names. Throw when the answer has no
 * `secrets` array or an entry has no text `name` and `logical_name`: such a list cannot
 * be deleted from or read.
 */
export function readEntries(answer: unknown): VaultEntry[] {
  const secrets = (answer as { secrets?: unknown } | null)?.secrets;
  if (!Array.isArray(secrets)) throw new Error('the vault list answer has no "secrets" array');
  const entries = secrets.map((item: unknown): VaultEntry => {
    const raw = (item ?? {}) as Record<string, unknown>;
    if (typeof raw.name !== 'string' || typeof raw.logical_name !== 'string') {
      throw new Error('a vault entry has no text "name" and "logical_name"');
    }
    return { name: raw.name, logicalName: raw.logical_name, category: text(raw.category), description: text(raw.description) };
  });
  return sortedByName(entries, (entry) => entry.logicalName);
}

/** The read answer's three texts; a missing or non-text member reads as empty. */
export function readSecretPart(answer: unknown): SecretPart {
  const raw = (answer ?? {}) as Record<string, unknown>;
  return { url: text(raw.url), username: text(raw.username), password: text(raw.password) };
}

/** The line under an entry's name. */
export const categoryLine = (entry: Pick<VaultEntry, 'category'>): string => entry.category || 'Identifiant';

/** The entries a search lets through: name, category and description joined, compared in lower case. */
export function searched(entries: readonly VaultEntry[], search: string): VaultEntry[] {
  const wanted = search.toLowerCase();
  if (wanted === '') return [...entries];
  return entries.filter((e) => `${e.logicalName} ${e.category} ${e.description}`.toLowerCase().includes(wanted));
}

export const UNFETCHED = '••••••••';
export const HIDDEN_PASSWORD = '••••••••••';

export interface FieldDisplay {
  text: string;
  /** True when `text` is the value itself, drawn fixed-width and selectable. */
  clear: boolean;
}

/**
 * What a field box shows. `value` is undefined until the secret part is fetched; `hidden`
 * is given for the password only.
 */
export function fieldDisplay(value: string | undefined, busy: boolean, hidden?: boolean): FieldDisplay {
  if (value === undefined) return { text: busy ? '…' : UNFETCHED, clear: false };
  if (hidden === true) return { text: HIDDEN_PASSWORD, clear: false };
  if (value === '') return { text: '—', clear: false };
  return { text: value, clear: true };
}

/** The body of the create call: the dialog's texts unchanged and an empty folder. */
export interface NewEntry {
  name: string;
  category: string;
  url: string;
  username: string;
  password: string;
  description: string;
}

export const createBody = (entry: NewEntry) => ({ ...entry, folder: '' });
