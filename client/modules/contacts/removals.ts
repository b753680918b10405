import { createUndoScope, deletionIntent } from '../../core/views';
import { contactPath } from './contact';

/**
 * Contacts deleted from the directory, each sent once its "Annuler" has run out. Made as the module
 * loads, not with its view: its intent is registered before the queue may hand it one.
 */
export const contactRemovals = createUndoScope(deletionIntent('contact.delete', ({ id }) => contactPath(String(id))));
