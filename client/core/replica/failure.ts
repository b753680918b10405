/**
 * What a failure of the replica says about it, read from the error the SQLite worker or the
 * web view's storage raised:
 * - "module": the SQLite module itself went wrong (a WebAssembly trap, a memory it can no
 *   longer trust, a worker that never became ready). The file is not in question: a new
 *   worker with a new module opens it again.
 * - "storage": the storage refused a read or a write (disk full, I/O error). The cause may
 *   pass; a connection that met it keeps failing, so the replica is opened again.
 * - "damage": the file cannot be read as a database. Opening it again changes nothing.
 * null for every other failure (a statement refused, a constraint): not the replica's.
 */
export type ReplicaFailureKind = 'module' | 'storage' | 'damage';

/** A replica that did not open within the time it is given. */
export class ReplicaNotReady extends Error {
  override readonly name = 'ReplicaNotReady';
  constructor(seconds: number) {
    super(`local database not ready after ${seconds} s`);
  }
}

const MODULE = [
  /unreachable code/i,
  /out of bounds memory access/i,
  /memory access out of bounds/i,
  /call stack exhausted/i,
  // A schema refused as too big on its first statements is a module whose memory went bad.
  /string or blob too big/i,
];
const DAMAGE = [/database disk image is malformed/i, /file is not a database/i, /SQLITE_CORRUPT/, /SQLITE_NOTADB/];
const STORAGE = [
  /disk I\/O error/i,
  /database or disk is full/i,
  /SQLITE_IOERR/,
  /SQLITE_FULL/,
  /QuotaExceeded/i,
  // WebKit's IndexedDB storage when it cannot open or write the database's own file.
  /unable to open database file/i,
  /UnknownError/,
];

function describe(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  if (typeof error === 'object' && error !== null && 'message' in error) return String((error as { message: unknown }).message);
  return String(error);
}

export function replicaFailureKind(error: unknown): ReplicaFailureKind | null {
  if (error instanceof ReplicaNotReady) return 'module';
  if (typeof WebAssembly !== 'undefined' && error instanceof WebAssembly.RuntimeError) return 'module';
  const text = describe(error);
  if (/RuntimeError/.test(text) || MODULE.some((pattern) => pattern.test(text))) return 'module';
  if (DAMAGE.some((pattern) => pattern.test(text))) return 'damage';
  if (STORAGE.some((pattern) => pattern.test(text))) return 'storage';
  return null;
}
