import type { ReplicaDatabase } from './database';

/**
 * What the page remembers of a replica file outside of it, in web storage: whether it was
 * ever synchronised and how many changes it held unsent. When the file comes back empty or
 * unreadable, this is how the client knows that something was lost, and how much. Only
 * counts are kept, never the changes themselves: the replica may be encrypted and web
 * storage is not.
 */
export interface FileNote {
  synced: boolean;
  unsent: number;
}

/** What the note follows while the replica is open: its unsent work (upload queue and intents set aside). */
export const NOTE_SQL = 'SELECT (SELECT count(*) FROM ps_crud) + (SELECT count(*) FROM failed_intents) AS unsent';

const EMPTY: FileNote = { synced: false, unsent: 0 };
const keyOf = (dbFilename: string) => `tavrin.replica.${dbFilename}`;

function count(value: unknown): number {
  return typeof value === 'number' && Number.isSafeInteger(value) && value > 0 ? value : 0;
}

/** The note of a file; an absent or unreadable one says nothing was there. */
export function readFileNote(dbFilename: string): FileNote {
  try {
    const text = localStorage.getItem(keyOf(dbFilename));
    if (text === null || text.length > 200) return EMPTY;
    const value = JSON.parse(text) as Partial<FileNote>;
    return { synced: value.synced === true, unsent: count(value.unsent) };
  } catch {
    return EMPTY;
  }
}

/** Change what the note says; a storage that refuses the write leaves the old note. */
export function updateFileNote(dbFilename: string, change: Partial<FileNote>): void {
  const next = { ...readFileNote(dbFilename), ...change };
  try {
    localStorage.setItem(keyOf(dbFilename), JSON.stringify(next));
  } catch {
    // Storage full or refused: the next change tries again.
  }
}

/** The file was emptied on purpose (sign-out): nothing in it to miss. */
export function forgetFileNote(dbFilename: string): void {
  try {
    localStorage.removeItem(keyOf(dbFilename));
  } catch {
    // Nothing to forget.
  }
}

/**
 * Keep the note of an open replica in step: a synchronisation completed, and the unsent
 * work after every change of it. Return the function that stops it.
 */
export function keepFileNote(db: ReplicaDatabase, dbFilename: string): () => void {
  const stopSynced = db.registerListener({
    statusChanged: (status) => {
      if (status.hasSynced) updateFileNote(dbFilename, { synced: true });
    },
  });
  const noting = new AbortController();
  db.watch(
    NOTE_SQL,
    [],
    {
      onResult: (result) => {
        const [row] = (result.rows?._array ?? []) as { unsent?: number }[];
        if (row) updateFileNote(dbFilename, { unsent: Number(row.unsent ?? 0) });
      },
      onError: () => undefined,
    },
    { signal: noting.signal },
  );
  return () => {
    stopSynced();
    noting.abort();
  };
}
