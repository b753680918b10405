import { failureText } from '../../core/text';
import type { ChatMessage, ConversationStore } from './store';

/**
 * Send a question from the input: store it in the active conversation (made when there is
 * none), ask with the history up to and including it, and add the answer to that same
 * conversation, whichever is active by then; it is dropped if the conversation was deleted.
 * On failure the question is taken back out of the conversation (the view puts it back in
 * the input), so that sending it again leaves it there once. Resolves to the error text,
 * or null on success. Returns null at once without sending
 * when the trimmed input is empty.
 */
export function sendQuestion(
  store: ConversationStore,
  input: string,
  ask: (history: ChatMessage[]) => Promise<string>,
): Promise<string | null> | null {
  const question = input.trim();
  if (question === '') return null;
  const { conversations, activeId } = store.getState();
  const active = conversations.find((record) => record.id === activeId);
  const id = active?.id ?? store.create();
  const asked: ChatMessage = { role: 'user', content: question };
  const history = [...(active?.messages ?? []), asked];
  store.addMessage(id, asked);
  return ask(history).then(
    (answer) => {
      store.addMessage(id, { role: 'assistant', content: answer });
      return null;
    },
    (failure: unknown) => {
      store.retract(id, asked);
      return failureText(failure);
    },
  );
}
