import { EventEmitter } from "node:events";
import type { Db } from "../db/open.js";
import { bucketFor, bucketState, lastOpId, readOps, type BucketState, type Op } from "../store/oplog.js";
import { changes } from "../store/changes.js";
import { currentWriteCheckpoint } from "./write-checkpoints.js";
import type { SyncClaims } from "./token.js";

export type Line = Record<string, unknown>;

/** What the client sends to open a stream; `after` is where its replica stands. */
export interface SyncRequest { buckets?: { name: string; after: string }[]; client_id?: string }

interface Range { bucket: string; after: number; upto: number }

interface Sent { lastOp: number; buckets: Map<string, BucketState>; writeCheckpoint: number | null }

export const dataBatch = 2000;
export const tokenNoticeSeconds = 20;

/**
 * One client's stream, transport aside: the first checkpoint with its data, then a diff with
 * its data for every later change. Lines are made when the transport pulls them, so a slow
 * client never makes the service hold a whole organisation in memory.
 */
export class SyncSession extends EventEmitter {
  private lines: Line[] = [];
  private ranges: Range[] = [];
  private completeAt: number | null = null;
  private sent: Sent | null = null;
  private dirty = true;
  private ending = false;
  private scheduled = false;
  private timers: NodeJS.Timeout[] = [];
  private readonly requested: Map<string, number>;
  readonly clientId: string;
  private readonly onOps = () => this.poke();
  private readonly onWriteCheckpoint = (userId: string, clientId: string) => {
    if (userId === this.claims.sub && clientId === this.clientId) this.poke();
  };
  private readonly onReset = () => this.end();

  constructor(private readonly db: Db, readonly claims: SyncClaims, request: SyncRequest) {
    super();
    this.clientId = typeof request.client_id === "string" ? request.client_id : "";
    this.requested = new Map((request.buckets ?? []).map((b) => [b.name, Number(b.after) || 0]));
    changes.on("ops", this.onOps);
    changes.on("write-checkpoint", this.onWriteCheckpoint);
    changes.on("reset", this.onReset);
    this.noticeToken();
    this.timers.push(setInterval(() => this.noticeToken(), tokenNoticeSeconds * 1000));
    this.timers.push(setTimeout(() => this.noticeToken(), Math.max(0, claims.exp * 1000 - Date.now()) + 10));
  }

  /** The next line to send; "end" when the stream must close; null while there is nothing to send. */
  pull(): Line | "end" | null {
    for (;;) {
      const line = this.lines.shift();
      if (line) return line;
      if (this.ending) return "end";
      if (this.ranges.length) {
        this.produceData();
        continue;
      }
      if (this.dirty) {
        this.dirty = false;
        this.planCheckpoint();
        if (this.lines.length || this.ranges.length) continue;
      }
      return null;
    }
  }

  close(): void {
    changes.off("ops", this.onOps);
    changes.off("write-checkpoint", this.onWriteCheckpoint);
    changes.off("reset", this.onReset);
    for (const t of this.timers) clearTimeout(t);
    this.removeAllListeners();
  }

  private poke(): void {
    this.dirty = true;
    this.signal();
  }

  private end(): void {
    this.ending = true;
    this.signal();
  }

  private signal(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    setImmediate(() => {
      this.scheduled = false;
      this.emit("readable");
    });
  }

  /** Tells the client how long its token lasts; at zero the stream ends and it reconnects with a new one. */
  private noticeToken(): void {
    const left = Math.max(0, Math.floor(this.claims.exp - Date.now() / 1000));
    this.lines.push({ token_expires_in: left });
    if (left === 0) this.ending = true;
    this.signal();
  }

  private snapshot() {
    return this.db.transaction(() => {
      const bucket = bucketState(this.db, bucketFor(this.db, this.claims.tenant_id));
      return { lastOp: lastOpId(this.db), buckets: [bucket], writeCheckpoint: currentWriteCheckpoint(this.db, this.claims.sub, this.clientId) };
    })();
  }

  private planCheckpoint(): void {
    const snap = this.snapshot();
    const wc = snap.writeCheckpoint === null ? {} : { write_checkpoint: String(snap.writeCheckpoint) };
    const describe = (b: BucketState) => ({ bucket: b.name, checksum: b.checksum, count: b.count, priority: 3 });
    if (!this.sent) {
      this.lines.push({ checkpoint: { last_op_id: String(snap.lastOp), ...wc, buckets: snap.buckets.map(describe) } });
      this.ranges = snap.buckets.map((b) => ({ bucket: b.name, after: this.requested.get(b.name) ?? 0, upto: snap.lastOp }));
    } else {
      const previous = this.sent;
      const updated = snap.buckets.filter((b) => previous.buckets.get(b.name)?.last_op_id !== b.last_op_id);
      const removed = [...previous.buckets.keys()].filter((name) => !snap.buckets.some((b) => b.name === name));
      if (!updated.length && !removed.length && snap.writeCheckpoint === previous.writeCheckpoint) return;
      this.lines.push({ checkpoint_diff: { last_op_id: String(snap.lastOp), updated_buckets: updated.map(describe), removed_buckets: removed, ...wc } });
      this.ranges = updated.map((b) => ({ bucket: b.name, after: previous.buckets.has(b.name) ? previous.lastOp : 0, upto: snap.lastOp }));
    }
    this.sent = { lastOp: snap.lastOp, buckets: new Map(snap.buckets.map((b) => [b.name, b])), writeCheckpoint: snap.writeCheckpoint };
    this.completeAt = snap.lastOp;
    if (!this.ranges.length) this.complete();
  }

  private produceData(): void {
    const range = this.ranges[0];
    const ops = readOps(this.db, range.bucket, range.after, range.upto, dataBatch + 1);
    const hasMore = ops.length > dataBatch;
    const batch = ops.slice(0, dataBatch);
    if (batch.length) {
      const next = batch[batch.length - 1].op_id;
      this.lines.push({ data: { bucket: range.bucket, after: String(range.after), next_after: String(next), has_more: hasMore, data: batch.map(opLine) } });
      range.after = next;
    }
    if (!hasMore) {
      this.ranges.shift();
      if (!this.ranges.length) this.complete();
    }
  }

  private complete(): void {
    this.lines.push({ checkpoint_complete: { last_op_id: String(this.completeAt) } });
  }
}

function opLine(op: Op) {
  const line: Record<string, unknown> = {
    op_id: String(op.op_id), op: op.op, object_type: op.object_type, object_id: op.object_id, checksum: op.checksum, subkey: null,
  };
  if (op.op === "PUT") line.data = op.data;
  return line;
}
