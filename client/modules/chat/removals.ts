import { named } from '../../core/text';
import { createUndoScope } from '../../core/views';
import { conversations } from './conversations';
import type { Conversation } from './store';

/** Conversations deleted from the history, each removed once its "Annuler" has run out. */
export const conversationRemovals = createUndoScope();

/** Hide the conversation and remove it from the history once the delay has run out. */
export function removeConversation(record: Conversation): void {
  conversationRemovals.remove({
    key: record.id,
    done: `${named('Conversation', record.title)} supprimée`,
    refused: `${named('Conversation', record.title)} non supprimée`,
    local: async () => conversations.remove(record.id),
  });
}
