import { createUndoScope, deletionIntent } from '../../core/views';
import { buildingPath } from './building';

/** A building's deletion on the service; the record declares it, for the queue to send it whatever view is open. */
export const buildingDeletion = deletionIntent('building.delete', ({ id }) => buildingPath(String(id)));

/** Buildings deleted from the register, each sent once its "Annuler" has run out. */
export const buildingRemovals = createUndoScope(buildingDeletion);
