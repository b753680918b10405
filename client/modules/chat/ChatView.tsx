import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Icon } from '../../core/views';
import { askAssistant } from './chatCall';
import { conversations, useConversations } from './conversations';
import { sendQuestion } from './send';

export const WELCOME_TEXT = 'Posez une question sur vos immeubles, baux, incidents… Il propose, vous validez.';
export const PLACEHOLDER = 'Votre question…  (Entrée pour envoyer, Maj+Entrée pour un saut de ligne)';

/** The chat with the service's assistant, on the active conversation. */
export function ChatView({ ask = askAssistant }: { ask?: typeof askAssistant }) {
  const { conversations: list, activeId, saveError } = useConversations();
  const messages = list.find((record) => record.id === activeId)?.messages ?? [];
  const [input, setInput] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const end = useRef<HTMLDivElement>(null);
  const alive = useRef(true);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  useEffect(() => {
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [messages.length, busy]);

  const send = () => {
    if (busy) return;
    const sent = sendQuestion(conversations, input, (history) => ask(history));
    if (sent === null) return;
    setInput('');
    setBusy(true);
    setError(null);
    void sent.then((failure) => {
      if (!alive.current) return;
      setError(failure);
      setBusy(false);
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
      <div className="chat-messages">
        {messages.length === 0 ? (
          <div className="chat-welcome">
            <Icon name="sparkles" size={40} />
            <h1>Assistant TAVRIN</h1>
            <p>{WELCOME_TEXT}</p>
          </div>
        ) : (
          <div className="chat-column">
            {messages.map((message, index) =>
              message.role === 'user' ? (
                <div key={index} className="chat-row chat-row-user">
                  <div className="chat-bubble chat-bubble-user">{message.content}</div>
                </div>
              ) : (
                <div key={index} className="chat-row chat-row-assistant">
                  <span className="chat-avatar">
                    <Icon name="sparkles" size={14} />
                  </span>
                  <div className="chat-bubble chat-bubble-assistant">{message.content}</div>
                </div>
              ),
            )}
          </div>
        )}
        <div className="chat-column chat-status">
          {busy && <p className="chat-busy">L’assistant réfléchit…</p>}
          {error !== null && <p className="chat-error" role="alert">{error}</p>}
          {saveError !== null && <p className="chat-error chat-save-error" role="alert">{saveError}</p>}
        </div>
        <div ref={end} />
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
