// How long the storage may take to remove a file; a connection of the damaged replica
// still open somewhere would hold the removal back for as long as it lives.
const DELETE_LIMIT_MS = 15_000;

/**
 * Remove a replica file from the web view's storage: the IndexedDB database of its name,
 * where the sync client keeps its pages. Reject when the storage refuses or takes too long.
 */
export function deleteReplicaFile(dbFilename: string): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`removing ${dbFilename} took more than ${DELETE_LIMIT_MS / 1000} s`)), DELETE_LIMIT_MS);
    const request = indexedDB.deleteDatabase(dbFilename);
    request.onsuccess = () => {
      clearTimeout(timer);
      resolve();
    };
    request.onerror = () => {
      clearTimeout(timer);
      reject(request.error ?? new Error(`removing ${dbFilename} failed`));
    };
  });
}

const STORE_OPEN_LIMIT_MS = 10_000;

/**
 * Whether the web view's storage opens the IndexedDB database of a replica file, as the
 * replica's worker would, within a few seconds. A file the storage does not hold yet counts
 * as opened (and is not created here).
 */
export function storeOpens(dbFilename: string): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const timer = setTimeout(() => resolve(false), STORE_OPEN_LIMIT_MS);
    const settle = (opens: boolean) => {
      clearTimeout(timer);
      resolve(opens);
    };
    let opening: IDBOpenDBRequest;
    try {
      opening = indexedDB.open(dbFilename);
    } catch {
      settle(false);
      return;
    }
    opening.onupgradeneeded = () => {
      opening.transaction?.abort();
      settle(true);
    };
    opening.onsuccess = () => {
      opening.result.close();
      settle(true);
    };
    opening.onerror = () => settle(false);
  });
}

const PROBE = 'tavrin-storage-probe';
const PROBE_LIMIT_MS = 10_000;

function request<T>(started: IDBRequest<T>): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    started.onsuccess = () => resolve(started.result);
    started.onerror = () => reject(started.error ?? new Error('storage request failed'));
  });
}

async function writeProbe(): Promise<void> {
  const opening = indexedDB.open(PROBE, 1);
  opening.onupgradeneeded = () => opening.result.createObjectStore('probe');
  const db = await request(opening);
  try {
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction('probe', 'readwrite');
      tx.objectStore('probe').put(new Uint8Array(4096), 'page');
      tx.oncomplete = () => resolve();
      tx.onerror = tx.onabort = () => reject(tx.error ?? new Error('probe write failed'));
    });
  } finally {
    db.close();
  }
  await request(indexedDB.deleteDatabase(PROBE));
}

/**
 * Whether the web view's storage opens and writes a database of its own: when it does, a
 * replica file that cannot be opened is damaged; when it does not, the storage is (a disk
 * full, a folder refused) and the replica is left as it is.
 */
export async function storageWritable(): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error('storage probe took too long')), PROBE_LIMIT_MS);
  });
  try {
    await Promise.race([writeProbe(), late]);
    return true;
  } catch {
    return false;
  } finally {
    clearTimeout(timer);
  }
}
