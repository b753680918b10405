export { obtainDbKey, readStoredDbKey } from './dbKey';
export {
  NOT_OPENED,
  OPEN_ATTEMPTS,
  closeReplica,
  currentPlainReplica,
  currentReplicaDatabase,
  currentReplicaHealth,
  getDb,
  hasReplica,
  openDb,
  reopenReplica,
  replicaFileName,
  subscribePlainReplica,
  subscribeReplicaDatabase,
  whenUsable,
  type ReplicaHealth,
} from './replica';
export { replicaFailureKind } from './failure';
export { latestSdkDatabase } from './powersync';
export { currentReplicaNotice, dismissReplicaNotice, replicaNoticeText, subscribeReplicaNotice, type ReplicaNotice } from './notice';
export { usableDbKey } from './dbKey';
export type { ReplicaDatabase } from './database';
export { currentUnremembered, keepInCredentialStore, resetUnremembered, subscribeUnremembered } from './credentialStore';
export type { SetAsideIntent } from './readBack';
