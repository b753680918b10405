import { sortedByName } from '../../core/text';

/** A directory entry as the service gives it; `metadata` is the service's own and goes back as it came. */
export interface Contact {
  id: string;
  displayName: string;
  email: string;
  phone: string;
  company: string;
  notes: string;
  metadata: Record<string, unknown>;
}

/** What the dialog edits; the id is never part of a body. */
export type ContactFields = Omit<Contact, 'id'>;

export const UNREADABLE = 'Réponse du service illisible';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** An absent or null text field is empty; any other kind of value makes the answer unreadable. */
function text(entry: Record<string, unknown>, field: string): string {
  const value = entry[field];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw new Error(UNREADABLE);
  return value;
}

function readContact(entry: unknown): Contact {
  if (!isRecord(entry) || typeof entry.id !== 'string' || typeof entry.display_name !== 'string') throw new Error(UNREADABLE);
  const metadata = entry.metadata ?? {};
  if (!isRecord(metadata)) throw new Error(UNREADABLE);
  return {
    id: entry.id,
    displayName: entry.display_name,
    email: text(entry, 'email'),
    phone: text(entry, 'phone'),
    company: text(entry, 'company'),
    notes: text(entry, 'notes'),
    metadata,
  };
}

/** The list answer in natural French order of the names ("Lot 2" before "Lot 10"). Throw when it is not a list of contacts. */
export function readContacts(answer: unknown): Contact[] {
  if (!Array.isArray(answer)) throw new Error(UNREADABLE);
  return sortedByName(answer.map(readContact), (contact) => contact.displayName);
}

/** The list when the search is empty, else the search, the text sent as typed. */
export const contactsPath = (search: string): string =>
  search === '' ? '/api/v1/contacts' : `/api/v1/contacts?q=${encodeURIComponent(search)}`;

export const contactPath = (id: string): string => `/api/v1/contacts/${encodeURIComponent(id)}`;

/** The six fields in the service's names, as the create and update calls take them. */
export const contactBody = (c: ContactFields) => ({
  display_name: c.displayName,
  email: c.email,
  phone: c.phone,
  company: c.company,
  notes: c.notes,
  metadata: c.metadata,
});

// A whole character, even outside the basic plane.
const firstCharacter = (word: string): string => [...word][0] ?? '';

/** First letters of the first and last words of the name, in upper case; "?" for a blank name. */
export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((word) => word !== '');
  const first = words[0];
  if (first === undefined) return '?';
  const last = words.length > 1 ? words[words.length - 1] : undefined;
  return (firstCharacter(first) + (last === undefined ? '' : firstCharacter(last))).toUpperCase();
}

/** The row's second line: the first of e-mail, phone and company that is not empty, else "—". */
export const secondaryLine = (c: Pick<Contact, 'email' | 'phone' | 'company'>): string =>
  [c.email, c.phone, c.company].find((value) => value !== '') ?? '—';
