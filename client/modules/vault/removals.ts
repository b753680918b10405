import { createUndoScope, deletionIntent } from '../../core/views';
import { deletePath } from './vault';

/** An entry's deletion on the service; the record declares it, for the queue to send it whatever view is open. */
export const vaultDeletion = deletionIntent('vault.delete', ({ name }) => deletePath(String(name)));

/** Entries deleted from the vault, each sent once its "Annuler" has run out. */
export const vaultRemovals = createUndoScope(vaultDeletion);
