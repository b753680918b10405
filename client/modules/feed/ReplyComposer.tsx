import { useState } from 'react';
import { requestReply } from './intents';
import type { FeedItem } from './item';

/** Edit the proposed reply and queue it; the service sends it to the sender. */
export function ReplyComposer({ item, onClose }: { item: FeedItem; onClose: () => void }) {
  const [text, setText] = useState(item.ai_draft_reply ?? '');
  const send = () => {
    // Sent as typed: surrounding blanks may be the user's layout.
    requestReply(item.id, text);
    onClose();
  };
  return (
    <section className="feed-section feed-composer">
      <h4>
        Répondre{item.sender_email ? ` à ${item.sender_email}` : ''} — vous validez avant l’envoi
      </h4>
      <textarea rows={8} value={text} onChange={(e) => setText(e.target.value)} autoFocus />
      <div className="feed-composer-actions">
        <button type="button" className="feed-accent" disabled={text.trim() === ''} onClick={send}>
          Envoyer
        </button>
        <button type="button" onClick={onClose}>
          Annuler
        </button>
      </div>
    </section>
  );
}
