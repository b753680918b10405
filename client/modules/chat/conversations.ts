import { useSyncExternalStore } from 'react';
import { createConversationStore, type ConversationState, type KeyValueStorage } from './store';

/** The page's local storage; a page denied it keeps its conversations in memory only. */
function pageStorage(): KeyValueStorage {
  try {
    return window.localStorage;
  } catch {
    return {
      getItem: () => null,
      setItem: () => {
        throw new Error('stockage local indisponible');
      },
    };
  }
}

/** The installation's conversations, read once when the client starts. */
export const conversations = createConversationStore({ storage: pageStorage() });

export function useConversations(): ConversationState {
  return useSyncExternalStore(conversations.subscribe, conversations.getState);
}
