export { obtainDbKey, readStoredDbKey } from './dbKey';
export { NOT_OPENED, closeAndClear, closeDb, currentPlainReplica, getDb, hasReplica, openDb, replicaFileName, subscribePlainReplica } from './replica';
export { usableDbKey } from './dbKey';
export { loadSyncClient } from './powersync';
export type { ReplicaDatabase } from './database';
export { currentUnremembered, keepInCredentialStore, resetUnremembered, subscribeUnremembered } from './credentialStore';
