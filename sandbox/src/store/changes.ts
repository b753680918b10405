import { EventEmitter } from "node:events";

/**
 * Tells the sync service that rows changed ("ops"), that a write checkpoint moved
 * ("write-checkpoint", user id, client id) or that the data was reset ("reset").
 */
export const changes = new EventEmitter();
changes.setMaxListeners(0);
