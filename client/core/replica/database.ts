import type {
  CrudBatch,
  PowerSyncBackendConnector,
  PowerSyncDBListener,
  SQLWatchOptions,
  SyncOptions,
  WatchHandler,
} from '@powersync/web';

/**
 * What the client uses of the sync client's database. The SDK's database satisfies it;
 * tests hand in a fake of the same shape.
 */
export interface ReplicaDatabase {
  /** Resolve once the replica is open and its schema applied; reject when it cannot open. */
  waitForReady(): Promise<void>;
  execute(sql: string, parameters?: unknown[]): Promise<unknown>;
  getAll<T>(sql: string, parameters?: unknown[]): Promise<T[]>;
  /** Deliver a first result at once, then one after every change of a table the statement reads. */
  watch(sql: string, parameters: unknown[], handler: WatchHandler, options: SQLWatchOptions): void;
  connect(connector: PowerSyncBackendConnector, options?: SyncOptions): Promise<void>;
  /** Stop synchronising; the replica keeps everything, and a later connect resumes. */
  disconnect(): Promise<void>;
  disconnectAndClear(): Promise<void>;
  close(): Promise<void>;
  /**
   * End the replica's worker at once, whatever it is doing: for a module that trapped or
   * never became ready, whose worker may answer nothing any more. Calls still waiting on
   * it never settle.
   */
  endWorker(): void;
  registerListener(listener: Partial<PowerSyncDBListener>): () => void;
  getCrudBatch(limit?: number): Promise<CrudBatch | null>;
}

/** How a replica is created: its file name and, when there is one, its key. */
export interface ReplicaOptions {
  dbFilename: string;
  encryptionKey?: string;
}

