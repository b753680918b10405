import { useState } from 'react';
import { failureText } from '../../core/text';
import { requestReply } from './intents';
import type { FeedItem } from './item';

/**
 * Edit the proposed reply and queue it; the service sends it to the sender. The composer
 * closes once the reply is queued; when it cannot be, it stays with the text and says why.
 */
export function ReplyComposer({ item, onClose }: { item: FeedItem; onClose: () => void }) {
  const [text, setText] = useState(item.ai_draft_reply ?? '');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const send = () => {
    setBusy(true);
    setFailure(null);
    // Sent as typed: surrounding blanks may be the user's layout.
    requestReply(item.id, text).then(onClose, (error: unknown) => {
      console.error('[tavrin] could not queue item.reply:', error);
      setFailure(`Réponse non enregistrée : ${failureText(error)}`);
      setBusy(false);
    });
  };
  return (
    <section className="feed-section feed-composer">
      <h4>
        Répondre{item.sender_email ? ` à ${item.sender_email}` : ''} — vous validez avant l’envoi
      </h4>
      <textarea rows={8} value={text} onChange={(e) => setText(e.target.value)} autoFocus />
      {failure !== null && (
        <p className="feed-composer-error" role="alert">
          {failure}
        </p>
      )}
      <div className="feed-composer-actions">
        <button type="button" className="feed-accent" disabled={busy || text.trim() === ''} onClick={send}>
          Envoyer
        </button>
        <button type="button" onClick={onClose}>
          Annuler
        </button>
      </div>
    </section>
  );
}
