import { CONVERSATIONS_KEY, historyKey, readConversations, type KeyValueStorage, type Owner } from './store';

/** The storage the move needs: reading, writing and removing. */
export type MovingStorage = KeyValueStorage & Pick<Storage, 'removeItem'>;

/** Where a history that can be attributed to nobody is kept: stored as it was, shown to no one. */
export const UNATTRIBUTED_KEY = `${CONVERSATIONS_KEY}/unattributed`;

function movedText(storage: MovingStorage, target: string, text: string): string {
  if (storage.getItem(target) === null) return text;
  // Both hold records: the owner's own come first, then those not already among them.
  const own = readConversations(storage, target);
  const ids = new Set(own.map((record) => record.id));
  const older = readConversations(storage, CONVERSATIONS_KEY).filter((record) => !ids.has(record.id));
  return JSON.stringify([...own, ...older]);
}

/**
 * Give the history that earlier versions kept for everyone under the bare key to its owner,
 * once: the user of the session record stored when this runs, which is before the restore,
 * so the user the previous run was signed in as, the one who wrote or last saw it. With no
 * readable record the history is set aside under `UNATTRIBUTED_KEY`. The bare key is then
 * removed, so no later user can be given it. Return the key it went to, or null when there
 * was nothing to move or the storage refused; the bare key then stays as it was, shown to
 * no one, and the move is tried again at the next start.
 */
export function attributeUnownedHistory(storage: MovingStorage, owner: Owner | null): string | null {
  const target = owner === null ? UNATTRIBUTED_KEY : historyKey(owner);
  try {
    const text = storage.getItem(CONVERSATIONS_KEY);
    if (text === null) return null;
    // Written before the bare key goes: a refused write (storage full) loses nothing.
    storage.setItem(target, movedText(storage, target, text));
    storage.removeItem(CONVERSATIONS_KEY);
    return target;
  } catch {
    return null;
  }
}
