import type { ReplicaDatabase } from './database';
import { ReplicaNotReady, replicaFailureKind, type ReplicaFailureKind } from './failure';

/**
 * How long a replica may take to open and answer its first reads. A new worker may wait
 * behind the web view's compiler, still busy with an earlier module: on a busy machine
 * that has taken more than 30 s.
 */
export const READY_LIMIT_MS = 60_000;

/** A replica whose pages do not all read back as a database. */
export class ReplicaIntegrityError extends Error {
  override readonly name = 'ReplicaIntegrityError';
  constructor(findings: string[]) {
    super(`database disk image is malformed (integrity check: ${findings.slice(0, 3).join('; ').slice(0, 300)})`);
  }
}

export type OpeningOutcome =
  | { state: 'ready'; synced: boolean; unsent: number }
  | { state: 'failed'; kind: ReplicaFailureKind; error: unknown };

// The first read: whether a synchronisation ever completed, and the unsent work (the
// upload queue and the intents set aside).
const FIRST_READ_SQL =
  'SELECT EXISTS (SELECT 1 FROM ps_sync_state) AS synced, ' +
  '(SELECT count(*) FROM ps_crud) + (SELECT count(*) FROM failed_intents) AS unsent';

/** `work`, or a ReplicaNotReady failure once `limitMs` have passed without its outcome. */
export function withinTime<T>(work: Promise<T>, limitMs: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new ReplicaNotReady(Math.round(limitMs / 1000))), limitMs);
    work.then(resolve, reject).finally(() => clearTimeout(timer));
  });
}

async function firstReads(db: Pick<ReplicaDatabase, 'waitForReady' | 'getAll'>, integrity: boolean): Promise<{ synced: boolean; unsent: number }> {
  await db.waitForReady();
  const findings = !integrity
    ? []
    : (await db.getAll<Record<string, unknown>>('PRAGMA quick_check'))
        .map((row) => String(Object.values(row)[0]))
        .filter((finding) => finding !== 'ok');
  if (findings.length > 0) throw new ReplicaIntegrityError(findings);
  const [first] = await db.getAll<{ synced: number; unsent: number }>(FIRST_READ_SQL);
  return { synced: Number(first?.synced ?? 0) === 1, unsent: Number(first?.unsent ?? 0) };
}

/**
 * Open a replica far enough to trust it: ready within `limitMs`, every page readable
 * (SQLite's quick check, unless `integrity` is false: a file this page has just written
 * and closed itself) and its first reads answered. A failure says what went wrong;
 * one that is not the replica's own (never seen at opening) counts as the module's, so
 * that it is opened again rather than given up.
 */
export async function checkOpening(
  db: Pick<ReplicaDatabase, 'waitForReady' | 'getAll'>,
  limitMs = READY_LIMIT_MS,
  integrity = true,
): Promise<OpeningOutcome> {
  try {
    return { state: 'ready', ...(await withinTime(firstReads(db, integrity), limitMs)) };
  } catch (error) {
    return { state: 'failed', kind: replicaFailureKind(error) ?? 'module', error };
  }
}
