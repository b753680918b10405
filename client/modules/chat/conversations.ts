import { useSyncExternalStore } from 'react';
import { currentPublicSession, storedSessionOwner, subscribeSession, type PublicSessionState } from '../../core/session';
import { attributeUnownedHistory, type MovingStorage } from './ownership';
import { createConversationStore, type ConversationState, type Owner } from './store';

/** The page's local storage; a page denied it keeps its conversations in memory only. */
function pageStorage(): MovingStorage {
  try {
    return window.localStorage;
  } catch {
    return {
      getItem: () => null,
      setItem: () => {
        throw new Error('stockage local indisponible');
      },
      removeItem: () => undefined,
    };
  }
}

const ownerOf = (state: PublicSessionState): Owner | null =>
  state.status === 'authed' ? { userId: state.session.userId, tenantId: state.session.tenantId } : null;

const storage = pageStorage();

/**
 * Give the conversations kept from before per-user histories to the user of the session
 * stored at start. Runs as the client starts, before that session is restored.
 */
export function adoptUnownedConversations(): void {
  attributeUnownedHistory(storage, storedSessionOwner());
}

/** The signed-in user's conversations in their organisation; nobody's while signed out. */
export const conversations = createConversationStore({ storage });
conversations.switchOwner(ownerOf(currentPublicSession()));
subscribeSession(() => conversations.switchOwner(ownerOf(currentPublicSession())));

export function useConversations(): ConversationState {
  return useSyncExternalStore(conversations.subscribe, conversations.getState);
}
