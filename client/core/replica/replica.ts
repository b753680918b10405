import { warn } from '../log';
import { valueStore } from '../store/valueStore';
import { followSyncStatus, resetSyncStatus } from './syncStatus';
import type { ReplicaDatabase } from './database';
import { replicaFailureKind } from './failure';
import { forgetFileNote, keepFileNote, readFileNote, updateFileNote } from './fileNote';
import { dismissReplicaNotice, showReplicaNotice } from './notice';
import { checkOpening, READY_LIMIT_MS, withinTime } from './opening';
import { createPowerSyncDatabase } from './powersync';
import { readBackCount, readBackUnsent, restoreUnsent, type ReadBack } from './readBack';
import { deleteReplicaFile, storageWritable, storeOpens } from './storage';

export const NOT_OPENED = 'local database not opened — openDb must run before any read';

/** Times a replica is opened before its failure is shown (each time with a new worker). */
export const OPEN_ATTEMPTS = 3;
// How long reading back the unsent work of a damaged replica may take.
const READ_BACK_LIMIT_MS = 15_000;
// Between two attempts: the storage or the compiler gets a moment to settle.
const ATTEMPT_PAUSE_MS = 500;

interface OpenReplica {
  db: ReplicaDatabase;
  dbFilename: string;
  encryptionKey?: string;
  stop: () => void;
  /** Opened again by handOver: its file was just written and closed by this page. */
  handedOver?: boolean;
}

/** Where the open replica stands: opening (or opened again), usable, or given up with why. */
export type ReplicaHealth = { state: 'opening' } | { state: 'ready' } | { state: 'failed'; error: unknown };

let open: OpenReplica | null = null;

// Whether the open replica was opened without a key; false while none is open.
const plain = valueStore(false);
// The database behind the handle: a new one each time the replica is opened again.
const database = valueStore<ReplicaDatabase | null>(null);
const health = valueStore<ReplicaHealth>({ state: 'opening' });

/** Whether the open replica is unencrypted on this computer; false while none is open. */
export const currentPlainReplica = plain.get;
/** Call `listener` after every change of `currentPlainReplica`; return the unsubscribe function. */
export const subscribePlainReplica = plain.subscribe;
/** The database of the open replica, or null; it changes when the replica is opened again. */
export const currentReplicaDatabase = database.get;
export const subscribeReplicaDatabase = database.subscribe;
/** Where the open replica stands now. */
export const currentReplicaHealth = health.get;

/** The replica file of a user: one file with a key, another without, never mixed. */
export function replicaFileName(userId: string, key: string | null): string {
  return `tavrin-${userId}${key === null ? '-plain' : ''}.db`;
}

function create(dbFilename: string, encryptionKey: string | undefined, after?: Promise<unknown>): OpenReplica {
  const db = createPowerSyncDatabase({ dbFilename, ...(encryptionKey === undefined ? {} : { encryptionKey }) }, after);
  return { db, dbFilename, encryptionKey, stop: () => undefined };
}

function install(replica: OpenReplica, carryStatus = false): void {
  replica.stop = followSyncStatus(replica.db, carryStatus);
  open = replica;
  database.set(replica.db);
  health.set({ state: 'opening' });
}

// Stop following a database and end its worker without waiting for it: it may answer nothing.
function retire(replica: OpenReplica): void {
  replica.stop();
  replica.stop = () => undefined;
  void replica.db.disconnect().catch(() => undefined);
  replica.db.endWorker();
  void replica.db.close().catch(() => undefined);
}

// Automatic openings again after a storage failure of the sync client, since the user's
// last "Réessayer" or sign-in; then only "Réessayer" opens the replica again.
let storageReopenings = 0;
const STORAGE_REOPEN_DELAY_MS = 5_000;

/**
 * Open the replica again, a few times and further apart each time, when its sync client
 * meets a storage failure (a disk full): the connection that met it keeps failing after
 * the cause has passed.
 */
function reopenOnStorageFailure(replica: OpenReplica): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = replica.db.registerListener({
    statusChanged: (status) => {
      const { downloadError, uploadError } = status.dataFlowStatus ?? {};
      const storage = [downloadError, uploadError].some((error) => error !== undefined && replicaFailureKind(error) === 'storage');
      if (!storage || timer !== undefined || storageReopenings >= OPEN_ATTEMPTS) return;
      storageReopenings++;
      timer = setTimeout(() => {
        if (open === replica) reopen();
      }, STORAGE_REOPEN_DELAY_MS * storageReopenings);
    },
  });
  return () => {
    stop();
    clearTimeout(timer);
  };
}

/**
 * A replica whose first synchronisation left a file at least this large is opened again
 * in a new worker once that synchronisation is over (see freshWorkerAfterFirstSync).
 */
export const FRESH_WORKER_MIN_BYTES = 64 * 2 ** 20;
const FILE_BYTES_SQL = 'SELECT page_count * page_size AS bytes FROM pragma_page_count(), pragma_page_size()';
// How long the previous worker may take to stop synchronising and serve what was asked of
// it before it is let go anyway.
const HANDOVER_LIMIT_MS = 15_000;
// After the first synchronisation, the views read the rows it brought from the worker
// that wrote them, whose cache holds them, before it is let go.
const HANDOVER_DELAY_MS = 2_000;

/**
 * Once the first synchronisation of a large replica is over (and nothing is being
 * uploaded), open it again in a new worker. The worker's WebAssembly memory grows to
 * about the size of what it wrote and never shrinks; a new worker holding the same file
 * needs a fraction of it. Return the function that stops waiting for it.
 */
function freshWorkerAfterFirstSync(replica: OpenReplica): () => void {
  let asked = false;
  return replica.db.registerListener({
    statusChanged: (status) => {
      if (asked || status.hasSynced !== true || status.dataFlowStatus?.uploading === true) return;
      asked = true;
      replica.db.getAll<{ bytes: number }>(FILE_BYTES_SQL).then(
        ([row]) => {
          if (Number(row?.bytes ?? 0) < FRESH_WORKER_MIN_BYTES) return;
          setTimeout(() => {
            if (open === replica) handOver(replica);
          }, HANDOVER_DELAY_MS);
        },
        () => undefined,
      );
    },
  });
}

/**
 * Open the open replica again in a new worker, without the views seeing it: the handle
 * changes at once, and every call made to it waits until the previous database has
 * stopped synchronising, served every call made to it before (its connection serves
 * them in order, writes included: no queued intent is lost) and closed the file. The
 * views keep their rows until the new database answers their statements again, the sync
 * status stays until the new sync client knows it, and the new one resumes the
 * synchronisation where it stood (connect.ts connects it).
 */
function handOver(previous: OpenReplica): void {
  previous.stop();
  previous.stop = () => undefined;
  const released = (async () => {
    await withinTime(previous.db.disconnect(), HANDOVER_LIMIT_MS).catch(() => undefined);
    await withinTime(previous.db.execute('SELECT 1'), HANDOVER_LIMIT_MS).catch(() => undefined);
    await closeWithin(previous.db);
  })();
  const again = { ...create(previous.dbFilename, previous.encryptionKey, released), handedOver: true };
  install(again, true);
  void supervise(again);
}

function whenReady(replica: OpenReplica, synced = true): void {
  const stopStatus = replica.stop;
  const stopNotes = keepFileNote(replica.db, replica.dbFilename);
  const stopReopening = reopenOnStorageFailure(replica);
  const stopWaiting = synced ? () => undefined : freshWorkerAfterFirstSync(replica);
  replica.stop = () => {
    stopStatus();
    stopNotes();
    stopReopening();
    stopWaiting();
  };
  health.set({ state: 'ready' });
}

const pause = () => new Promise((resolve) => setTimeout(resolve, ATTEMPT_PAUSE_MS));
const describe = (error: unknown) => (error instanceof Error ? `${error.name}: ${error.message}` : String(error));

/** What the user must be told of a file that opened without what its note says it held. */
function tellIfEmptied(dbFilename: string, opened: { synced: boolean; unsent: number }): void {
  const note = readFileNote(dbFilename);
  const lost = note.unsent - opened.unsent;
  if (opened.synced || !(note.synced || lost > 0)) return;
  showReplicaNotice({ cause: 'emptied', recovered: 0, lost: Math.max(0, lost) });
  warn(`[tavrin] local database ${dbFilename} came back empty; ${Math.max(0, lost)} unsent changes lost`).catch(() => undefined);
}

/**
 * Whether a replica that failed to open is a damaged file rather than a module or a
 * storage failing: the storage does not open the file's own database, yet still writes a
 * database of its own. The replica's worker is ended first, so that nothing of it holds
 * the file.
 */
async function damagedFile(replica: OpenReplica): Promise<boolean> {
  retire(replica);
  return !(await storeOpens(replica.dbFilename)) && (await storageWritable());
}

/**
 * Open the installed replica until it can be trusted: opened again with a new worker when
 * its module fails or its storage refuses, rebuilt from the service when the file is
 * damaged, given up (its failure shown, "Réessayer" opening it again) after OPEN_ATTEMPTS.
 */
async function supervise(replica: OpenReplica, attempt = 1): Promise<void> {
  // Its integrity was checked when the file was opened before; a new attempt checks it again.
  const outcome = await checkOpening(replica.db, READY_LIMIT_MS, replica.handedOver !== true);
  if (open !== replica) return;
  if (outcome.state === 'ready') {
    tellIfEmptied(replica.dbFilename, outcome);
    whenReady(replica, outcome.synced);
    return;
  }
  warn(`[tavrin] local database failed to open (${outcome.kind}, attempt ${attempt}): ${describe(outcome.error)}`).catch(() => undefined);
  if (outcome.kind === 'damage') return rebuild(replica, readBackUnsent);
  if (await damagedFile(replica)) {
    // Its worker ended and its file unopened: nothing of it can be read back.
    if (open === replica) await rebuild(replica, async () => ({ unsent: [], setAside: [] }));
    return;
  }
  if (open !== replica) return;
  if (attempt >= OPEN_ATTEMPTS) {
    health.set({ state: 'failed', error: outcome.error });
    return;
  }
  await pause();
  if (open !== replica) return;
  const again = create(replica.dbFilename, replica.encryptionKey);
  install(again);
  return supervise(again, attempt + 1);
}

/**
 * Set a damaged replica aside and build a fresh one from the service: read back what can
 * be read of its unsent work, remove the file, open a new one, put the work read back
 * into it, and tell the user what happened and what could not be read.
 */
async function rebuild(damaged: OpenReplica, readBack: (db: ReplicaDatabase) => Promise<ReadBack>): Promise<void> {
  const read = await withinTime(readBack(damaged.db), READ_BACK_LIMIT_MS).catch(() => ({ unsent: [], setAside: [] }));
  const expected = readFileNote(damaged.dbFilename).unsent;
  retire(damaged);
  await deleteReplicaFile(damaged.dbFilename).catch((error: unknown) =>
    warn(`[tavrin] damaged local database not removed: ${describe(error)}`).catch(() => undefined),
  );
  if (open !== damaged) return;
  const fresh = create(damaged.dbFilename, damaged.encryptionKey);
  install(fresh);
  const outcome = await checkOpening(fresh.db, READY_LIMIT_MS);
  if (open !== fresh) return;
  if (outcome.state === 'failed') {
    health.set({ state: 'failed', error: outcome.error });
    return;
  }
  await restoreUnsent(fresh.db, read).catch((error: unknown) =>
    warn(`[tavrin] unsent changes not restored: ${describe(error)}`).catch(() => undefined),
  );
  const recovered = readBackCount(read);
  const lost = Math.max(0, expected - recovered);
  updateFileNote(damaged.dbFilename, { synced: false, unsent: recovered });
  showReplicaNotice({ cause: 'damaged', recovered, lost });
  warn(`[tavrin] damaged local database ${damaged.dbFilename} rebuilt; ${recovered} unsent changes kept, ${lost} lost`).catch(() => undefined);
  whenReady(fresh, false);
}

/**
 * Create the replica of `userId`, encrypted with `key` when there is one. Return at once:
 * the database opens in the background and the first query waits for it; a failure to
 * open shows in every query. Do nothing while a replica is open.
 */
export function openDb(userId: string, key: string | null): void {
  if (open) return;
  const replica = create(replicaFileName(userId, key), key ?? undefined);
  storageReopenings = 0;
  install(replica);
  plain.set(key === null);
  void supervise(replica);
}

/**
 * Open the replica again with a new worker: "Réessayer" after it was given up, or after a
 * storage failure that may have passed (a disk full, then freed). Nothing while none is open.
 */
export function reopenReplica(): void {
  storageReopenings = 0;
  reopen();
}

function reopen(): void {
  if (!open) return;
  const previous = open;
  retire(previous);
  const again = create(previous.dbFilename, previous.encryptionKey);
  install(again);
  void supervise(again);
}

/**
 * Resolve once `db` is open and trusted; reject with the failure when opening it was given
 * up. A database set aside meanwhile (opened again with a new one) never settles: its
 * watchers watch the new one instead.
 */
export function whenUsable(db: ReplicaDatabase): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    let unsubscribe = () => undefined as unknown;
    const check = () => {
      const now = health.get();
      if (open?.db !== db) unsubscribe();
      else if (now.state === 'ready') {
        unsubscribe();
        resolve();
      } else if (now.state === 'failed') {
        unsubscribe();
        reject(now.error);
      }
    };
    unsubscribe = health.subscribe(check);
    check();
  });
}

/** Whether a replica is open (it may still be opening in the background). */
export function hasReplica(): boolean {
  return open !== null;
}

/**
 * The open replica. Throw "local database not opened — …" when there is none, and the
 * failure that made it given up while it is (until "Réessayer" opens it again).
 */
export function getDb(): ReplicaDatabase {
  if (!open) throw new Error(NOT_OPENED);
  const now = health.get();
  if (now.state === 'failed') throw now.error;
  return open.db;
}

function drop(replica: OpenReplica): void {
  replica.stop();
  // What was said of this user's replica is not the next one's.
  dismissReplicaNotice();
  open = null;
  database.set(null);
  health.set({ state: 'opening' });
  plain.set(false);
  resetSyncStatus();
}

// How long a close may take before the worker is ended anyway: a stuck module answers nothing.
const CLOSE_LIMIT_MS = 15_000;

async function closeWithin(db: ReplicaDatabase): Promise<void> {
  await withinTime(db.close(), CLOSE_LIMIT_MS).catch(() => db.endWorker());
}

/**
 * Close the replica and drop the handle, so that no one else inherits it:
 * - `keep`: with everything it holds, for the same user's next session (an activation
 *   that failed after opening it, a session ended without the user's word);
 * - `clear`: after disconnecting the sync client and clearing everything it keeps (synced
 *   rows, queued intents, pending uploads, sync state), at sign-out. The file stays, empty.
 *   A replica given up, or one that answers nothing within its opening time, is not
 *   cleared (its file and its note stay as they are); the failure is raised once the
 *   handle is dropped and the replica closed.
 * Closing releases the worker and its hold on the file, which a later openDb of the same
 * user needs; a close that takes too long ends the worker.
 */
export async function closeReplica(mode: 'keep' | 'clear'): Promise<void> {
  if (!open) return;
  const replica = open;
  try {
    if (mode === 'clear') {
      const now = health.get();
      if (now.state === 'failed') throw now.error;
      await withinTime(replica.db.disconnectAndClear(), READY_LIMIT_MS);
      forgetFileNote(replica.dbFilename);
    }
  } finally {
    drop(replica);
    await closeWithin(replica.db);
  }
}
