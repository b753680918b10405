import { describe, expect, it } from 'vitest';
import { attributeUnownedHistory, UNATTRIBUTED_KEY, type MovingStorage } from './ownership';
import { CONVERSATIONS_KEY, createConversationStore, historyKey, type Conversation, type Owner } from './store';

/** Local storage with an optional room limit in characters, as a full storage refuses a write. */
class MemoryStorage implements MovingStorage {
  values = new Map<string, string>();
  constructor(private readonly room = Infinity) {}
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    const used = [...this.values].reduce((sum, [k, v]) => sum + (k === key ? 0 : v.length), 0);
    if (used + value.length > this.room) throw new DOMException('quota', 'QuotaExceededError');
    this.values.set(key, value);
  }
  removeItem(key: string): void {
    this.values.delete(key);
  }
}

const record = (id: string): Conversation => ({ id, title: id, messages: [{ role: 'user', content: `question ${id}` }], updatedAt: 1 });
const ANNE: Owner = { userId: 'u-anne', tenantId: 't-nord' };
const BRUNO: Owner = { userId: 'u-bruno', tenantId: 't-nord' };
const SHARED = JSON.stringify([record('s1'), record('s2')]);

const seen = (storage: MovingStorage, owner: Owner): string[] => {
  const store = createConversationStore({ storage });
  store.switchOwner(owner);
  return store.getState().conversations.map((c) => c.id);
};

describe('attributing the history kept for everyone', () => {
  it.each([
    // case, stored session owner, keys before, room, where it goes, what Anne sees, what Bruno sees
    ['nothing to attribute', ANNE, {}, Infinity, null, [], []],
    ['the stored session names Anne', ANNE, { [CONVERSATIONS_KEY]: SHARED }, Infinity, historyKey(ANNE), ['s1', 's2'], []],
    ['no stored session: set aside, shown to no one', null, { [CONVERSATIONS_KEY]: SHARED }, Infinity, UNATTRIBUTED_KEY, [], []],
    [
      'Anne already has her own: hers first, then those not among them',
      ANNE,
      { [CONVERSATIONS_KEY]: SHARED, [historyKey(ANNE)]: JSON.stringify([record('a1'), record('s2')]) },
      Infinity,
      historyKey(ANNE),
      ['a1', 's2', 's1'],
      [],
    ],
    ['no room for a second copy: left where it was, shown to no one', ANNE, { [CONVERSATIONS_KEY]: SHARED }, SHARED.length + 10, null, [], []],
  ] as const)('%s', (_, owner, before, room, target, anne, bruno) => {
    const storage = new MemoryStorage(room);
    for (const [key, value] of Object.entries(before)) storage.values.set(key, value);
    expect(attributeUnownedHistory(storage, owner)).toBe(target);
    expect(storage.values.has(CONVERSATIONS_KEY)).toBe(target === null && CONVERSATIONS_KEY in before);
    expect(seen(storage, ANNE)).toEqual(anne);
    expect(seen(storage, BRUNO)).toEqual(bruno);
  });

  it('moves the text as it was, even unreadable, so nothing is lost', () => {
    const storage = new MemoryStorage();
    storage.values.set(CONVERSATIONS_KEY, '{oops');
    attributeUnownedHistory(storage, null);
    expect(storage.values.get(UNATTRIBUTED_KEY)).toBe('{oops');
  });

  it('runs once: a later user is never given it', () => {
    const storage = new MemoryStorage();
    storage.values.set(CONVERSATIONS_KEY, SHARED);
    attributeUnownedHistory(storage, ANNE);
    expect(attributeUnownedHistory(storage, BRUNO)).toBeNull();
    expect(seen(storage, BRUNO)).toEqual([]);
  });
});
