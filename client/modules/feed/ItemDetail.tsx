import { useState } from 'react';
import { Attachments } from './Attachments';
import { categoryLook } from './categories';
import { FeedSection as Section } from './FeedSection';
import { requestSnooze, requestStatus } from './intents';
import type { FeedItem } from './item';
import { PriorityDot } from './PriorityDot';
import { ReplyComposer } from './ReplyComposer';
import { relativeAge, snoozeDeadline } from './time';

interface Props {
  item: FeedItem;
  now: number;
  onClose: () => void;
}

/**
 * The selected item in full, with its actions. Give it a `key` of the item id: the
 * composer and its text belong to one item.
 */
export function ItemDetail({ item, now, onClose }: Props) {
  const [composing, setComposing] = useState(false);
  const category = categoryLook(item.category);
  const hasSender = Boolean(item.sender_name || item.sender_email || item.sender_phone);
  return (
    // Focusable by script: opening an item from the list moves the focus here.
    <article className="feed-detail" data-item={item.id} tabIndex={-1} aria-label={item.title ?? undefined}>
      <header className="feed-detail-header">
        <PriorityDot priority={item.priority} />
        <span className="feed-category" style={{ color: `var(${category.colour})` }}>
          {category.label.toUpperCase()}
        </span>
        <span className="feed-age">{relativeAge(item.updated_at, now)}</span>
        <button type="button" className="feed-close" title="Fermer" aria-label="Fermer" onClick={onClose}>
          ✕
        </button>
      </header>
      <div className="feed-detail-body selectable">
        <h3 className="feed-detail-title">{item.title}</h3>
        {hasSender && (
          <div className="feed-sender">
            {item.sender_name && <strong>{item.sender_name}</strong>}
            {item.sender_email && <span>{item.sender_email}</span>}
            {item.sender_phone && <span>{item.sender_phone}</span>}
          </div>
        )}
        {item.ai_summary && <Section heading="Résumé">{item.ai_summary}</Section>}
        {item.category === 'EMAIL' && item.source_event_id && (
          <Attachments key={item.source_event_id} eventId={item.source_event_id} />
        )}
        {composing ? (
          <ReplyComposer item={item} onClose={() => setComposing(false)} />
        ) : (
          item.ai_draft_reply && (
            <Section heading="Brouillon de réponse (à valider)">
              <p className="feed-pre">{item.ai_draft_reply}</p>
            </Section>
          )
        )}
        {item.raw_body && (
          <Section heading="Message d’origine">
            <p className="feed-pre feed-original">{item.raw_body}</p>
          </Section>
        )}
      </div>
      <footer className="feed-detail-footer">
        {item.sender_email && !composing && (
          <button type="button" className="feed-accent feed-reply" onClick={() => setComposing(true)}>
            Répondre
          </button>
        )}
        <div className="feed-actions">
          <button type="button" onClick={() => requestStatus(item.id, 'IN_PROGRESS')}>
            En cours
          </button>
          <button type="button" onClick={() => requestSnooze(item.id, snoozeDeadline(new Date()))}>
            En veille
          </button>
          <button type="button" onClick={() => requestStatus(item.id, 'DONE')}>
            Traité
          </button>
          <button type="button" className="feed-danger" onClick={() => requestStatus(item.id, 'ARCHIVED')}>
            Corbeille
          </button>
        </div>
      </footer>
    </article>
  );
}
