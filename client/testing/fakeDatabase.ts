import { queryResultFromMapped, type SqliteRecord } from '@powersync/web';
import type { CrudBatch, CrudEntry, PowerSyncBackendConnector, SQLWatchOptions, SyncOptions, SyncStatus, WatchHandler } from '@powersync/web';
import type { ReplicaDatabase, ReplicaOptions } from '../core/replica/database';
import { NOTE_SQL } from '../core/replica/fileNote';

interface Watcher {
  sql: string;
  parameters: unknown[];
  handler: WatchHandler;
  signal: AbortSignal;
}

/** An upload-queue entry as the sync client hands it over; only the fields the client reads. */
export type FakeCrudEntry = Pick<CrudEntry, 'id' | 'table' | 'op' | 'opData'>;

/**
 * A stand-in for the sync client's database, for tests of the rules around it: it
 * records statements, connects and clears, lets the test deliver watch results, and
 * offers an upload queue of its own.
 */
export class FakeDatabase implements ReplicaDatabase {
  readonly executed: { sql: string; parameters: unknown[] }[] = [];
  readonly watchers: Watcher[] = [];
  readonly connects: { connector: PowerSyncBackendConnector; options?: SyncOptions }[] = [];
  readonly events: string[] = [];
  crud: FakeCrudEntry[] = [];
  completed = 0;
  /** What connect does; resolves at once unless a test replaces it. */
  onConnect: () => Promise<void> = () => Promise.resolve();
  onClear: () => Promise<void> = () => Promise.resolve();
  currentStatus = { connected: false } as SyncStatus;
  private statusListeners = new Set<(status: SyncStatus) => void>();

  /** Opening succeeds unless a test makes it fail. */
  openFailure: Error | null = null;

  constructor(readonly options: ReplicaOptions) {}

  async waitForReady(): Promise<void> {
    if (this.openFailure) throw this.openFailure;
  }

  async execute(sql: string, parameters: unknown[] = []): Promise<unknown> {
    this.executed.push({ sql, parameters });
    return { rowsAffected: 1 };
  }

  /** The rows a read answers, or the failure it raises; none unless a test says otherwise. */
  onRead: (sql: string) => unknown[] | Error = () => [];

  async getAll<T>(sql: string): Promise<T[]> {
    const answer = this.onRead(sql);
    if (answer instanceof Error) throw answer;
    return answer as T[];
  }

  watch(sql: string, parameters: unknown[], handler: WatchHandler, options: SQLWatchOptions): void {
    // What the replica watches for itself is not a view's watch.
    if (sql === NOTE_SQL) return;
    this.watchers.push({ sql, parameters, handler, signal: options.signal ?? new AbortController().signal });
  }

  /** Deliver rows to every watcher of `sql` that has not been cancelled. */
  deliver(sql: string, rows: Record<string, unknown>[]): void {
    for (const watcher of this.watchers) {
      if (watcher.sql === sql && !watcher.signal.aborted) {
        watcher.handler.onResult(queryResultFromMapped({}, rows as SqliteRecord[]));
      }
    }
  }

  async connect(connector: PowerSyncBackendConnector, options?: SyncOptions): Promise<void> {
    this.events.push('connect');
    this.connects.push({ connector, options });
    await this.onConnect();
  }

  async disconnect(): Promise<void> {
    this.events.push('disconnect');
  }

  async disconnectAndClear(): Promise<void> {
    this.events.push('disconnectAndClear');
    await this.onClear();
  }

  async close(): Promise<void> {
    this.events.push('close');
  }

  endWorker(): void {
    this.events.push('endWorker');
  }

  registerListener(listener: { statusChanged?: (status: SyncStatus) => void }): () => void {
    const callback = listener.statusChanged;
    if (!callback) return () => undefined;
    this.statusListeners.add(callback);
    return () => this.statusListeners.delete(callback);
  }

  emitStatus(status: Partial<SyncStatus>): void {
    this.currentStatus = status as SyncStatus;
    for (const listener of this.statusListeners) listener(this.currentStatus);
  }

  async getCrudBatch(limit = 100): Promise<CrudBatch | null> {
    if (this.crud.length === 0) return null;
    const taken = this.crud.slice(0, limit);
    return {
      crud: taken as CrudEntry[],
      haveMore: this.crud.length > limit,
      complete: async () => {
        this.completed++;
        this.crud = this.crud.slice(taken.length);
      },
    };
  }
}
