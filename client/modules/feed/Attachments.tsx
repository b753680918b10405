import { useEffect, useState } from 'react';
import { api } from '../../core/api';
import { openDownloadLink } from '../../core/links';
import { failureText } from '../../core/views';
import { FeedSection } from './FeedSection';

interface EventDocument {
  id: string;
  name: string;
  status: string;
  path: string;
}

const OPENABLE = new Set(['CLEAN', 'PROCESSED']);

function documentsFrom(answer: unknown): EventDocument[] {
  if (!Array.isArray(answer)) return [];
  return answer
    .filter((doc): doc is Record<string, unknown> => typeof doc === 'object' && doc !== null)
    .map((doc) => ({ id: String(doc.id ?? ''), name: String(doc.name ?? ''), status: String(doc.status ?? ''), path: typeof doc.path === 'string' ? doc.path : '' }));
}

// Opens the link in the system's browser inside the host; throws LinkRefused for a link
// off the service's origins, and what the link request throws.
async function openDocument(path: string): Promise<void> {
  const answer = await api.get<{ url?: unknown }>(`/api/v1/documents/download?key=${encodeURIComponent(path)}`);
  if (typeof answer?.url !== 'string' || answer.url === '') return;
  await openDownloadLink(answer.url);
}

/**
 * The documents of one event under their heading, fetched when shown; nothing at all,
 * heading included, while there is none. Give it a `key` of the event id: a new event
 * starts from an empty list, and the answer for an event no longer shown is dropped.
 */
export function Attachments({ eventId }: { eventId: string }) {
  const [documents, setDocuments] = useState<EventDocument[]>([]);
  // The document that did not open, with the refusal's text.
  const [refused, setRefused] = useState<{ id: string; text: string } | null>(null);
  useEffect(() => {
    let shown = true;
    api.get(`/api/v1/documents?event_id=${encodeURIComponent(eventId)}`).then(
      (answer) => shown && setDocuments(documentsFrom(answer)),
      // A failed fetch reads as an event without documents.
      () => undefined,
    );
    return () => {
      shown = false;
    };
  }, [eventId]);

  if (documents.length === 0) return null;
  return (
    <FeedSection heading="Pièces jointes">
      <ul className="feed-attachments">
        {documents.map((doc) => {
          const openable = OPENABLE.has(doc.status);
          return (
            <li key={doc.id}>
              <button
                type="button"
                className="feed-attachment"
                disabled={!openable}
                title={openable ? 'Ouvrir' : 'Analyse antivirus en cours…'}
                onClick={() => {
                  if (doc.path === '') return;
                  setRefused(null);
                  // Whatever kept the file from opening (a refused link request, a link off the
                  // service) is said beside it, so that the user knows why nothing opens.
                  openDocument(doc.path).catch((failure: unknown) => setRefused({ id: doc.id, text: failureText(failure) }));
                }}
              >
                <span className="feed-attachment-name">📎 {doc.name}</span>
                <span className="feed-attachment-state">{openable ? 'Ouvrir' : 'Analyse…'}</span>
              </button>
              {refused?.id === doc.id && (
                <span className="feed-attachment-refused" role="alert">
                  {refused.text}
                </span>
              )}
            </li>
          );
        })}
      </ul>
    </FeedSection>
  );
}
