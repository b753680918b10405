/**
 * Each user's history sits under this key followed by "/", their organisation and their
 * user id (each URI-encoded, so "/" cannot occur inside them). The bare key is where
 * earlier versions kept one history for everyone; see `ownership.ts`.
 */
export const CONVERSATIONS_KEY = 'tavrin.chat.conversations';
export const NEW_TITLE = 'Nouvelle conversation';
// Counted in characters, so a title never ends in half an emoji.
export const TITLE_LENGTH = 48;
export const SAVE_FAILED = 'L’historique des conversations n’a pas pu être enregistré sur cet appareil.';

export type Role = 'user' | 'assistant';

export interface ChatMessage {
  role: Role;
  content: string;
}

export interface Conversation {
  id: string;
  title: string;
  messages: ChatMessage[];
  updatedAt: number;
}

export interface ConversationState {
  /** Newest created first; the order never changes afterwards. */
  conversations: Conversation[];
  activeId: string | null;
  /** Set when the last write to local storage was refused; the list still works in memory. */
  saveError: string | null;
}

/** The user a history belongs to, in one organisation. */
export interface Owner {
  userId: string;
  tenantId: string;
}

/** The storage key of an owner's history. */
export const historyKey = ({ userId, tenantId }: Owner): string =>
  `${CONVERSATIONS_KEY}/${encodeURIComponent(tenantId)}/${encodeURIComponent(userId)}`;

/** The part of local storage the store uses. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem'>;

export interface ConversationStore {
  getState(): ConversationState;
  subscribe(listener: () => void): () => void;
  create(): string;
  activate(id: string): void;
  remove(id: string): void;
  addMessage(id: string, message: ChatMessage): void;
  /**
   * Take `message` back out of conversation `id` when it is still its last one (a question
   * whose sending failed, which goes back to the input); a conversation left empty takes
   * back its first title.
   */
  retract(id: string, message: ChatMessage): void;
  /**
   * Show the history of `owner` (null: nobody's, an empty list kept in memory only). The
   * previous owner's list is dropped from memory, so an answer still on its way to it is
   * dropped too.
   */
  switchOwner(owner: Owner | null): void;
}

const isMessage = (value: unknown): value is ChatMessage =>
  typeof value === 'object' &&
  value !== null &&
  ((value as ChatMessage).role === 'user' || (value as ChatMessage).role === 'assistant') &&
  typeof (value as ChatMessage).content === 'string';

const isConversation = (value: unknown): value is Conversation => {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Conversation;
  return (
    typeof record.id === 'string' &&
    typeof record.title === 'string' &&
    typeof record.updatedAt === 'number' &&
    Array.isArray(record.messages) &&
    record.messages.every(isMessage)
  );
};

/**
 * The stored list: a missing value, one the storage cannot give, one that is not JSON or
 * not an array reads as no conversation. Entries that are not conversation records are
 * left out rather than drawn half.
 */
export function readConversations(storage: KeyValueStorage, key: string): Conversation[] {
  let text: string | null;
  try {
    text = storage.getItem(key);
  } catch {
    return [];
  }
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  return Array.isArray(parsed) ? parsed.filter(isConversation) : [];
}

interface StoreDeps {
  storage: KeyValueStorage;
  now?: () => number;
  newId?: () => string;
}

/**
 * The signed-in user's conversations, read when the owner changes and written back whole
 * after each change. Until `switchOwner` names one, the list is empty.
 */
export function createConversationStore({
  storage,
  now = Date.now,
  newId = () => crypto.randomUUID(),
}: StoreDeps): ConversationStore {
  let key: string | null = null;
  let state: ConversationState = { conversations: [], activeId: null, saveError: null };
  const listeners = new Set<() => void>();
  const notify = (): void => {
    for (const listener of [...listeners]) listener();
  };

  const commit = (next: Omit<ConversationState, 'saveError'>): void => {
    let saveError: string | null = null;
    try {
      if (key !== null) storage.setItem(key, JSON.stringify(next.conversations));
    } catch {
      saveError = SAVE_FAILED;
    }
    state = { ...next, saveError };
    notify();
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    create() {
      const id = newId();
      const record: Conversation = { id, title: NEW_TITLE, messages: [], updatedAt: now() };
      commit({ conversations: [record, ...state.conversations], activeId: id });
      return id;
    },
    activate(id) {
      commit({ conversations: state.conversations, activeId: id });
    },
    remove(id) {
      const conversations = state.conversations.filter((record) => record.id !== id);
      const activeId = state.activeId === id ? (conversations[0]?.id ?? null) : state.activeId;
      commit({ conversations, activeId });
    },
    addMessage(id, message) {
      if (!state.conversations.some((record) => record.id === id)) return;
      const conversations = state.conversations.map((record) =>
        record.id !== id
          ? record
          : {
              ...record,
              messages: [...record.messages, message],
              updatedAt: now(),
              title:
                message.role === 'user' && record.title === NEW_TITLE
                  ? [...message.content].slice(0, TITLE_LENGTH).join('')
                  : record.title,
            },
      );
      commit({ conversations, activeId: state.activeId });
    },
    retract(id, message) {
      const conversations = state.conversations.map((record) => {
        if (record.id !== id || record.messages.at(-1) !== message) return record;
        const messages = record.messages.slice(0, -1);
        return { ...record, messages, title: messages.length === 0 ? NEW_TITLE : record.title };
      });
      commit({ conversations, activeId: state.activeId });
    },
    switchOwner(owner) {
      const next = owner === null ? null : historyKey(owner);
      if (next === key) return;
      key = next;
      const conversations = key === null ? [] : readConversations(storage, key);
      state = { conversations, activeId: conversations[0]?.id ?? null, saveError: null };
      notify();
    },
  };
}
