import { getDb, type ReplicaDatabase } from '../replica';
import { LOADING, watchQuery, type LiveQueryState } from './liveQuery';
import { keepUnchangedRows } from './sameRows';

/**
 * How long a statement no view shows any more stays watched, so that a view shown again
 * within that time draws its rows at once instead of reading them again.
 */
export const KEEP_MS = 30_000;

type Listener = (state: LiveQueryState<unknown>) => void;

interface Shared {
  state: LiveQueryState<unknown>;
  listeners: Set<Listener>;
  cancel: () => void;
  expiry: ReturnType<typeof setTimeout> | undefined;
}

// Statements watched on one replica, by parameters and SQL text; never those of another.
let owner: ReplicaDatabase | null = null;
const shared = new Map<string, Shared>();

// JSON text has no raw line break, so the first one ends the parameters.
const keyOf = (sql: string, parametersText: string) => `${parametersText}\n${sql}`;

function openReplica(): ReplicaDatabase | null {
  try {
    return getDb();
  } catch {
    return null;
  }
}

function drop(key: string, entry: Shared): void {
  if (shared.get(key) === entry) shared.delete(key);
  clearTimeout(entry.expiry);
  entry.cancel();
}

/** Stop watching every statement kept and forget its rows: at sign-out, before the replica closes. */
export function forgetLiveQueries(): void {
  for (const [key, entry] of [...shared]) drop(key, entry);
  owner = null;
}

// The statements kept belong to the open replica: those of an earlier one are forgotten.
function ownedBy(db: ReplicaDatabase | null): boolean {
  if (db !== owner) forgetLiveQueries();
  owner = db;
  return db !== null;
}

/** What a view of this statement shows at once: the rows kept from an earlier view of the open replica. */
export function keptState<T>(sql: string, parametersText: string): LiveQueryState<T> {
  const db = openReplica();
  if (db === null || db !== owner) return LOADING;
  return (shared.get(keyOf(sql, parametersText))?.state ?? LOADING) as LiveQueryState<T>;
}

/**
 * Follow a statement (its parameters as JSON text): `listener` gets its current state at
 * once when it has one, then every later one, until the returned function runs. Views of
 * the same statement share one watch, kept for KEEP_MS after the last one leaves unless
 * it ended in an error or `keep` is false (a window of a long list scrolled past, which
 * would otherwise stay watched and read again at every change for nothing).
 */
export function followQuery<T>(sql: string, parametersText: string, listener: (state: LiveQueryState<T>) => void, keep = true): () => void {
  if (!ownedBy(openReplica())) return watchQuery<T>(sql, JSON.parse(parametersText) as unknown[], listener);
  const key = keyOf(sql, parametersText);
  let entry = shared.get(key);
  if (entry === undefined) {
    const created: Shared = { state: LOADING, listeners: new Set(), cancel: () => undefined, expiry: undefined };
    created.cancel = watchQuery(sql, JSON.parse(parametersText) as unknown[], (state) => {
      const previous = created.state.state === 'ready' ? created.state.rows : [];
      created.state = state.state === 'ready' ? { state: 'ready', rows: keepUnchangedRows(previous, state.rows) } : state;
      for (const each of [...created.listeners]) each(created.state);
    });
    shared.set(key, created);
    entry = created;
  }
  const followed = entry;
  clearTimeout(followed.expiry);
  followed.expiry = undefined;
  followed.listeners.add(listener as Listener);
  if (followed.state.state !== 'loading') listener(followed.state as LiveQueryState<T>);
  return () => {
    if (!followed.listeners.delete(listener as Listener) || followed.listeners.size > 0) return;
    // A failure is not kept: the next view tries again.
    if (followed.state.state === 'error' || !keep) drop(key, followed);
    else followed.expiry = setTimeout(() => drop(key, followed), KEEP_MS);
  };
}
