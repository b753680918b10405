import { useEffect, useState } from 'react';
import { api } from '../../core/api';
import { insideHost, invoke } from '../../core/bridge';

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

async function openDocument(path: string): Promise<void> {
  const answer = await api.get<{ url?: unknown }>(`/api/v1/documents/download?key=${encodeURIComponent(path)}`);
  if (typeof answer?.url !== 'string' || answer.url === '') return;
  // The link arrives after the click's user gesture has ended, and the web view blocks a
  // window opened without one: inside the host, hand the link to the system's browser
  // directly, which is where the host sends new windows anyway.
  if (insideHost()) await invoke('plugin:shell|open', { path: answer.url });
  else window.open(answer.url, '_blank');
}

/**
 * The documents of one event, fetched when shown. Give it a `key` of the event id: a new
 * event starts from an empty list, and the answer for an event no longer shown is dropped.
 */
export function Attachments({ eventId }: { eventId: string }) {
  const [documents, setDocuments] = useState<EventDocument[]>([]);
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

  return (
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
                // A refused download link is not reported: the click just has no effect.
                if (doc.path !== '') openDocument(doc.path).catch(() => undefined);
              }}
            >
              <span className="feed-attachment-name">📎 {doc.name}</span>
              <span className="feed-attachment-state">{openable ? 'Ouvrir' : 'Analyse…'}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
