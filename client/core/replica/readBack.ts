import type { ReplicaDatabase } from './database';

/** An intent still in the upload queue of a replica: not sent yet. */
export interface UnsentIntent {
  /** The queue row's id: the intent's idempotency key, kept when it is queued again. */
  id: string;
  operation: string;
  payload: string;
  created_at: string | null;
}

/** An intent the service refused for good, as the replica keeps it for the user. */
export interface SetAsideIntent {
  /** The id of the queue row it came from. */
  id: string;
  operation: string;
  /** The payload's JSON text, as it was queued. */
  payload: string;
  /** The HTTP status of the refusal. */
  status: number;
  /** Why: the service's message, at most a few hundred characters of it. */
  message: string;
  failed_at: string;
}

/** What could be read of the unsent work of a replica about to be set aside. */
export interface ReadBack {
  unsent: UnsentIntent[];
  setAside: SetAsideIntent[];
}

// More than anyone queues by hand; a longer upload queue is read up to this.
const MAX_READ = 10_000;

const text = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

/** The intent an upload-queue entry carries, or null for anything else (an update, a deletion, unreadable data). */
function intentOf(data: unknown): UnsentIntent | null {
  if (typeof data !== 'string') return null;
  let entry: unknown;
  try {
    entry = JSON.parse(data);
  } catch {
    return null;
  }
  if (typeof entry !== 'object' || entry === null) return null;
  const { op, type, id, data: columns } = entry as Record<string, unknown>;
  const values = (typeof columns === 'string' ? safeParse(columns) : columns) as Record<string, unknown> | null;
  if (op !== 'PUT' || type !== 'offline_queue' || !text(id) || typeof values !== 'object' || values === null) return null;
  const operation = text(values.operation);
  const payload = text(values.payload);
  if (!operation || !payload) return null;
  return { id: id as string, operation, payload, created_at: text(values.created_at) };
}

function safeParse(value: string): unknown {
  try {
    return JSON.parse(value);
  } catch {
    return null;
  }
}

async function readOr<T>(read: () => Promise<T[]>): Promise<T[]> {
  try {
    return await read();
  } catch {
    return [];
  }
}

/**
 * Read what can be read of the unsent work of a damaged replica: the intents of its upload
 * queue (those sent and waiting for the service's confirmation are not unsent) and the
 * intents set aside. Each is read on its own, so that one unreadable table does not cost
 * the other; never throws.
 */
export async function readBackUnsent(db: Pick<ReplicaDatabase, 'getAll'>): Promise<ReadBack> {
  const crud = await readOr(() => db.getAll<{ data: unknown }>(`SELECT data FROM ps_crud ORDER BY id LIMIT ${MAX_READ}`));
  const setAside = await readOr(() =>
    db.getAll<SetAsideIntent>(
      `SELECT id, operation, payload, status, message, failed_at FROM failed_intents ORDER BY failed_at, id LIMIT ${MAX_READ}`,
    ),
  );
  return {
    unsent: crud.map((row) => intentOf(row.data)).filter((intent): intent is UnsentIntent => intent !== null),
    setAside: setAside.filter((row) => text(row.id) && text(row.operation) && text(row.payload)),
  };
}

/**
 * Put the work read back into a fresh replica, as it was: each unsent intent queued again
 * under its own id (so that a service that knows the id does not apply it twice) and each
 * set-aside intent set aside again.
 */
export async function restoreUnsent(db: Pick<ReplicaDatabase, 'execute'>, read: ReadBack): Promise<void> {
  for (const intent of read.unsent) {
    await db.execute(
      'INSERT INTO offline_queue (id, operation, payload, status, retry_count, created_at) ' +
        "VALUES (?, ?, ?, 'pending', 0, coalesce(?, datetime()))",
      [intent.id, intent.operation, intent.payload, intent.created_at],
    );
  }
  for (const intent of read.setAside) {
    await db.execute('INSERT INTO failed_intents (id, operation, payload, status, message, failed_at) VALUES (?, ?, ?, ?, ?, ?)', [
      intent.id,
      intent.operation,
      intent.payload,
      intent.status,
      intent.message,
      intent.failed_at,
    ]);
  }
}

/** How many changes of the read-back work will be sent or offered again. */
export const readBackCount = (read: ReadBack) => read.unsent.length + read.setAside.length;
