import { Fragment, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Icon, useRowWindow, useUndo } from '../../core/views';
import type { ChatMessage } from './store';
import { askAssistant } from './chatCall';
import { conversations, useConversations } from './conversations';
import { conversationRemovals } from './removals';
import { sendQuestion } from './send';

export const WELCOME_TEXT = 'Posez une question sur vos immeubles, baux, incidents… Il propose, vous validez.';
export const PLACEHOLDER = 'Votre question…  (Entrée pour envoyer, Maj+Entrée pour un saut de ligne)';

/** A first guess of a message's height with the space under it, in CSS pixels, until it is drawn and measured. */
const MESSAGE_ESTIMATE = 64;

function Message({ message }: { message: ChatMessage }) {
  return message.role === 'user' ? (
    <div className="chat-bubble chat-bubble-user">{message.content}</div>
  ) : (
    <>
      <span className="chat-avatar">
        <Icon name="sparkles" size={14} />
      </span>
      <div className="chat-bubble chat-bubble-assistant">{message.content}</div>
    </>
  );
}

/** The chat with the service's assistant, on the active conversation. */
export function ChatView({ ask = askAssistant }: { ask?: typeof askAssistant }) {
  const { conversations: list, activeId: storedActiveId, saveError } = useConversations();
  // A conversation waiting for its removal is not shown; a question then starts a new one.
  const { hidden } = useUndo(conversationRemovals);
  const activeId = storedActiveId !== null && hidden.has(storedActiveId) ? null : storedActiveId;
  const messages = list.find((record) => record.id === activeId)?.messages;
  const count = messages?.length ?? 0;
  // Messages differ in height: each is measured once drawn, under a key of its conversation and place.
  const keys = useMemo(() => Array.from({ length: count }, (_, index) => `${activeId}:${index}`), [activeId, count]);
  const { parts, below, box, list: thread, row, scrollToEnd } = useRowWindow(count, MESSAGE_ESTIMATE, { keys });
  const [input, setInput] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Before the frame is drawn, so the area never shows its top first.
  useLayoutEffect(() => scrollToEnd(), [count, busy, scrollToEnd]);

  const send = () => {
    if (busy) return;
    // The conversation shown was deleted (its removal still waits): the question opens a new one.
    if (activeId === null && storedActiveId !== null && input.trim() !== '') conversations.create();
    const typed = input;
    const sent = sendQuestion(conversations, typed, (history) => ask(history));
    if (sent === null) return;
    setInput('');
    setBusy(true);
    setError(null);
    void sent.then((failure) => {
      if (!alive.current) return;
      setError(failure);
      setBusy(false);
      // A question that did not go through comes back to the input, before anything typed since.
      if (failure !== null) setInput((since) => (since.trim() === '' ? typed : `${typed}\n${since}`));
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };

  return (
    <div className="chat-view">
      <div className="chat-messages" {...box}>
        {count === 0 ? (
          <div className="chat-welcome">
            <Icon name="sparkles" size={40} />
            <h1>Assistant TAVRIN</h1>
            <p>{WELCOME_TEXT}</p>
          </div>
        ) : (
          <div className="chat-column chat-thread" ref={thread}>
            {parts.map(({ index, gap }) => {
              const message = messages?.[index] as ChatMessage;
              return (
                <Fragment key={keys[index]}>
                  {gap > 0 && <div className="chat-gap" style={{ height: gap }} />}
                  <div className={`chat-row chat-row-${message.role === 'user' ? 'user' : 'assistant'}`} {...row(index)}>
                    <Message message={message} />
                  </div>
                </Fragment>
              );
            })}
            {below > 0 && <div className="chat-gap" style={{ height: below }} />}
          </div>
        )}
        <div className="chat-column chat-status">
          {busy && <p className="chat-busy">L’assistant réfléchit…</p>}
          {error !== null && <p className="chat-error" role="alert">{error}</p>}
          {saveError !== null && <p className="chat-error chat-save-error" role="alert">{saveError}</p>}
        </div>
      </div>
      <div className="chat-input-bar">
        <textarea
          className="chat-input"
          rows={1}
          value={input}
          placeholder={PLACEHOLDER}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="button" className="chat-send" title="Envoyer" aria-label="Envoyer" disabled={busy || input.trim() === ''} onClick={send}>
          <Icon name="arrow-up" size={16} />
        </button>
      </div>
    </div>
  );
}
