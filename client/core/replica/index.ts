export { obtainDbKey } from './dbKey';
export { NOT_OPENED, closeAndClear, closeDb, getDb, hasReplica, openDb, replicaFileName } from './replica';
export type { ReplicaDatabase } from './database';
