import { createUndoScope, deletionIntent } from '../../core/views';
import { contactPath } from './contact';

/** A contact's deletion on the service; the record declares it, for the queue to send it whatever view is open. */
export const contactDeletion = deletionIntent('contact.delete', ({ id }) => contactPath(String(id)));

/** Contacts deleted from the directory, each sent once its "Annuler" has run out. */
export const contactRemovals = createUndoScope(contactDeletion);
