import { describe, expect, it } from 'vitest';
import {
  CONVERSATIONS_KEY,
  createConversationStore,
  historyKey,
  NEW_TITLE,
  readConversations,
  SAVE_FAILED,
  type Conversation,
  type KeyValueStorage,
} from './store';

class MemoryStorage implements KeyValueStorage {
  values = new Map<string, string>();
  refuse = false;
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.refuse) throw new DOMException('quota', 'QuotaExceededError');
    this.values.set(key, value);
  }
}

const record = (id: string, title = id): Conversation => ({ id, title, messages: [], updatedAt: 1 });

const ANNE = { userId: 'u-anne', tenantId: 't-nord' };
const ANNE_KEY = historyKey(ANNE);

function setup(stored?: string) {
  const storage = new MemoryStorage();
  if (stored !== undefined) storage.values.set(ANNE_KEY, stored);
  let clock = 1000;
  let counter = 0;
  const store = createConversationStore({ storage, now: () => ++clock, newId: () => `c${++counter}` });
  store.switchOwner(ANNE);
  const saved = (): Conversation[] => JSON.parse(storage.values.get(ANNE_KEY) ?? 'null') as Conversation[];
  return { storage, store, saved };
}

describe('reading the stored conversations', () => {
  it.each([
    ['missing', undefined],
    ['not JSON', '{oops'],
    ['an object', '{"id":"a"}'],
    ['a string', '"[]"'],
    ['null', 'null'],
    ['a number', '7'],
  ])('%s gives an empty list and no active conversation', (_, stored) => {
    const { store } = setup(stored);
    expect(store.getState()).toMatchObject({ conversations: [], activeId: null });
  });

  it('gives an empty list when the storage cannot be read', () => {
    const storage: KeyValueStorage = {
      getItem: () => {
        throw new DOMException('denied', 'SecurityError');
      },
      setItem: () => undefined,
    };
    expect(readConversations(storage, ANNE_KEY)).toEqual([]);
  });

  it('keeps the stored order with the first conversation active, leaving out entries that are not records', () => {
    const stored = [record('b'), 5, { id: 'x', title: 't', updatedAt: 1, messages: [{ role: 'system', content: '' }] }, record('a')];
    const { store } = setup(JSON.stringify(stored));
    expect(store.getState().conversations.map((c) => c.id)).toEqual(['b', 'a']);
    expect(store.getState().activeId).toBe('b');
  });

  it('replaces an unreadable history at the next change', () => {
    const { store, saved } = setup('{oops');
    store.create();
    expect(saved().map((c) => c.id)).toEqual(['c1']);
  });
});

describe('conversation operations', () => {
  it('creates at the head, active, and writes the whole list after each change', () => {
    const { store, saved } = setup(JSON.stringify([record('old')]));
    const events: string[] = [];
    store.subscribe(() => events.push(store.getState().activeId ?? 'none'));
    expect(store.create()).toBe('c1');
    expect(store.create()).toBe('c2');
    expect(saved()).toEqual([
      { id: 'c2', title: NEW_TITLE, messages: [], updatedAt: 1002 },
      { id: 'c1', title: NEW_TITLE, messages: [], updatedAt: 1001 },
      record('old'),
    ]);
    store.activate('old');
    expect(events).toEqual(['c1', 'c2', 'old']);
    expect(saved()).toHaveLength(3);
  });

  it.each([
    ['the active one: the first remaining becomes active', ['a', 'b', 'c'], 'b', 'b', 'a'],
    ['the first and active one', ['a', 'b'], 'a', 'a', 'b'],
    ['another one: the active one stays', ['a', 'b'], 'a', 'b', 'a'],
    ['the last one: none is active', ['a'], 'a', 'a', null],
    ['an unknown id: nothing changes', ['a'], 'a', 'z', 'a'],
  ])('delete %s', (_, ids, active, removed, nextActive) => {
    const { store, saved } = setup(JSON.stringify(ids.map((id) => record(id))));
    store.activate(active);
    store.remove(removed);
    expect(store.getState().activeId).toBe(nextActive);
    expect(saved().map((c) => c.id)).toEqual(ids.filter((id) => id !== removed));
  });

  it.each([
    ['a short question', NEW_TITLE, 'user', 'Quels baux finissent ?', 'Quels baux finissent ?'],
    ['a long question, cut at 48', NEW_TITLE, 'user', 'x'.repeat(47) + 'yz', 'x'.repeat(47) + 'y'],
    ['characters, not code units', NEW_TITLE, 'user', '🏠'.repeat(50), '🏠'.repeat(48)],
    ['an answer leaves the title', NEW_TITLE, 'assistant', 'Bonjour', NEW_TITLE],
    ['a titled conversation keeps its title', 'Loyers', 'user', 'Autre chose', 'Loyers'],
    ['a title only resembling the new one stays', 'Nouvelle conversation ', 'user', 'Q', 'Nouvelle conversation '],
  ] as const)('add message: %s', (_, title, role, content, expected) => {
    const { store, saved } = setup(JSON.stringify([record('a', title), record('b')]));
    store.addMessage('a', { role, content });
    expect(saved()[0]).toEqual({ id: 'a', title: expected, messages: [{ role, content }], updatedAt: 1001 });
    expect(saved()[1]).toEqual(record('b'));
  });

  it('adding messages never moves a conversation, and one that is gone is left alone', () => {
    const { store, saved } = setup(JSON.stringify([record('a'), record('b')]));
    store.addMessage('b', { role: 'user', content: 'Q' });
    const before = JSON.stringify(saved());
    let calls = 0;
    store.subscribe(() => calls++);
    store.addMessage('gone', { role: 'assistant', content: 'R' });
    expect(saved().map((c) => c.id)).toEqual(['a', 'b']);
    expect(JSON.stringify(saved())).toBe(before);
    expect(calls).toBe(0);
  });
});

describe('a refused write', () => {
  it('keeps the change in memory, tells the user, and clears the message once a write succeeds', () => {
    const { storage, store, saved } = setup();
    storage.refuse = true;
    const id = store.create();
    store.addMessage(id, { role: 'user', content: 'Q' });
    expect(store.getState().conversations[0]?.messages).toEqual([{ role: 'user', content: 'Q' }]);
    expect(store.getState().saveError).toBe(SAVE_FAILED);
    expect(storage.values.has(ANNE_KEY)).toBe(false);
    storage.refuse = false;
    store.addMessage(id, { role: 'assistant', content: 'R' });
    expect(store.getState().saveError).toBeNull();
    expect(saved()[0]?.messages).toHaveLength(2);
  });
});

describe('histories per user and organisation', () => {
  const BRUNO = { userId: 'u-bruno', tenantId: 't-nord' };
  const ANNE_SUD = { userId: 'u-anne', tenantId: 't-sud' };

  it.each([
    ['nobody signed in', null, []],
    ['the owner', ANNE, ['a1']],
    ['another user of the same organisation', BRUNO, ['b1']],
    ['the same user in another organisation', ANNE_SUD, []],
  ] as const)('%s sees only their own', (_, owner, ids) => {
    const storage = new MemoryStorage();
    storage.values.set(ANNE_KEY, JSON.stringify([record('a1')]));
    storage.values.set(historyKey(BRUNO), JSON.stringify([record('b1')]));
    storage.values.set(CONVERSATIONS_KEY, JSON.stringify([record('everyone')]));
    const store = createConversationStore({ storage });
    store.switchOwner(ANNE);
    store.switchOwner(owner);
    expect(store.getState().conversations.map((c) => c.id)).toEqual(ids);
    expect(store.getState().activeId).toBe(ids[0] ?? null);
  });

  it('writes to the signed-in user, and drops an answer meant for the one before', () => {
    const { storage, store } = setup(JSON.stringify([record('a1')]));
    store.switchOwner(BRUNO);
    store.addMessage('a1', { role: 'assistant', content: 'réponse pour Anne' });
    expect(storage.values.has(historyKey(BRUNO))).toBe(false);
    const id = store.create();
    expect(JSON.parse(storage.values.get(historyKey(BRUNO)) ?? '[]')).toEqual([{ id, title: NEW_TITLE, messages: [], updatedAt: 1001 }]);
    expect(JSON.parse(storage.values.get(ANNE_KEY) ?? '[]')).toEqual([record('a1')]);
  });

  it('keeps nothing in storage while signed out', () => {
    const storage = new MemoryStorage();
    const store = createConversationStore({ storage, newId: () => 'x' });
    store.create();
    expect(storage.values.size).toBe(0);
    store.switchOwner(ANNE);
    expect(store.getState().conversations).toEqual([]);
  });

  it('keeps ids that hold the separator apart', () => {
    expect(historyKey({ tenantId: 'a/b', userId: 'c' })).not.toBe(historyKey({ tenantId: 'a', userId: 'b/c' }));
  });
});
