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
