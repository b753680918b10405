import { createUndoScope, deletionIntent } from '../../core/views';
import { buildingPath } from './building';

/**
 * Buildings deleted from the register, each sent once its "Annuler" has run out. Made as the module
 * loads, not with its view: its intent is registered before the queue may hand it one.
 */
export const buildingRemovals = createUndoScope(deletionIntent('building.delete', ({ id }) => buildingPath(String(id))));
