import { createUndoScope, deletionIntent } from '../../core/views';
import { deletePath } from './vault';

/**
 * Entries deleted from the vault, each sent once its "Annuler" has run out. Made as the module
 * loads, not with its view: its intent is registered before the queue may hand it one.
 */
export const vaultRemovals = createUndoScope(deletionIntent('vault.delete', ({ name }) => deletePath(String(name))));
