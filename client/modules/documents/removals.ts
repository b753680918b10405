import { named } from '../../core/text';
import { createUndoScope, deletionIntent } from '../../core/views';
import { documentDeletionPath } from './actions';
import type { StoredDocument } from './document';
import { bumpDocuments } from './state';

/** A document's deletion on the service; the record declares it, for the queue to send it whatever view is open. */
export const documentDeletion = deletionIntent('document.delete', ({ path }) => documentDeletionPath(String(path)));

/** Documents deleted from the listing, each sent once its "Annuler" has run out. */
export const documentRemovals = createUndoScope(documentDeletion);

/** Hide the document's row and delete it once the delay has run out; the listing then reloads. */
export function removeDocument(doc: StoredDocument & { path: string }): void {
  documentRemovals.remove({
    key: doc.id,
    done: `${named('Document', doc.name)} supprimé`,
    refused: `${named('Document', doc.name)} non supprimé`,
    payload: { path: doc.path },
    after: bumpDocuments,
  });
}
