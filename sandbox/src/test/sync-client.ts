import { WebSocket } from "ws";
import { deserialize } from "bson";
import { decodeFrame, FrameType, Flags, requestNFrame, requestStreamFrame, setupFrame } from "../sync/rsocket.js";
import { addChecksums } from "../store/checksum.js";
import type { Json } from "./harness.js";

type Line = Record<string, Json>;

/**
 * A scripted stand-in of the sync client's replica: applies lines as the real client does and
 * checks every bucket's checksum when a checkpoint completes.
 */
export class Replica {
  private rows = new Map<string, Map<string, Map<string, Record<string, unknown>>>>(); // bucket → table → id → row
  sums = new Map<string, number>();
  target: { last_op_id: string; write_checkpoint?: string; buckets: Map<string, { checksum: number; count: number }> } | null = null;
  applied: string | null = null;

  apply(line: Line): void {
    if (line.checkpoint) {
      const c = line.checkpoint;
      this.target = { last_op_id: c.last_op_id, write_checkpoint: c.write_checkpoint, buckets: new Map(c.buckets.map((b: Json) => [b.bucket, b])) };
      for (const name of [...this.sums.keys()]) if (!this.target.buckets.has(name)) this.drop(name);
    } else if (line.checkpoint_diff) {
      const d = line.checkpoint_diff;
      if (!this.target) throw new Error("diff before checkpoint");
      this.target.last_op_id = d.last_op_id;
      this.target.write_checkpoint = d.write_checkpoint;
      for (const b of d.updated_buckets) this.target.buckets.set(b.bucket, b);
      for (const name of d.removed_buckets) {
        this.target.buckets.delete(name);
        this.drop(name);
      }
    } else if (line.data) {
      const target = this.target;
      if (!target) throw new Error("data before checkpoint");
      for (const op of line.data.data) {
        if (typeof op.op_id !== "string" || typeof op.checksum !== "number") throw new Error(`bad op ${JSON.stringify(op)}`);
        if (BigInt(op.op_id) > BigInt(target.last_op_id)) throw new Error(`op ${op.op_id} beyond checkpoint ${target.last_op_id}`);
        this.sums.set(line.data.bucket, addChecksums(this.sums.get(line.data.bucket) ?? 0, op.checksum));
        const bucket = this.rows.get(line.data.bucket) ?? new Map();
        this.rows.set(line.data.bucket, bucket);
        const table = bucket.get(op.object_type) ?? new Map();
        bucket.set(op.object_type, table);
        if (op.op === "PUT") table.set(op.object_id, JSON.parse(op.data));
        else if (op.op === "REMOVE") table.delete(op.object_id);
      }
    } else if (line.checkpoint_complete) {
      if (!this.target) throw new Error("checkpoint_complete before any checkpoint");
      for (const [name, b] of this.target.buckets) {
        const sum = this.sums.get(name) ?? 0;
        if (sum !== b.checksum) throw new Error(`checksum mismatch in ${name}: ${sum} != ${b.checksum}`);
      }
      this.applied = line.checkpoint_complete.last_op_id;
    }
  }

  private drop(bucket: string): void {
    this.sums.delete(bucket);
    this.rows.delete(bucket);
  }

  table(name: string): Map<string, Record<string, Json>> {
    return new Map([...this.rows.values()].flatMap((b) => [...(b.get(name) ?? new Map())]));
  }

  tables(): string[] {
    return [...new Set([...this.rows.values()].flatMap((b) => [...b.keys()]))].sort();
  }

  /** What the client sends on reconnect: every bucket it holds, at the last applied checkpoint. */
  request(clientId: string) {
    return {
      buckets: [...this.sums.keys()].map((name) => ({ name, after: this.applied ?? "0" })),
      include_checksum: true, raw_data: true, binary_data: true, client_id: clientId, parameters: {},
      streams: { include_defaults: true, subscriptions: [] }, app_metadata: {},
    };
  }
}

export type Event = { line: Line } | { error: string; code: number } | { complete: true } | { closed: true };

/** The sync client's WebSocket transport, frame for frame, with a manual request-N window. */
export class WsSyncClient {
  private queue: Event[] = [];
  private waiters: ((e: Event) => void)[] = [];
  readonly ws: WebSocket;

  constructor(endpoint: string, token: string, request: object, o: { initialN?: number; autoRequest?: boolean; origin?: string } = {}) {
    this.ws = new WebSocket(`${endpoint.replace(/^http/, "ws")}/sync/stream`, o.origin ? { origin: o.origin } : {});
    this.ws.on("open", () => {
      this.ws.send(setupFrame({ token: `Token ${token}`, user_agent: "sandbox-test" }));
      this.ws.send(requestStreamFrame(1, o.initialN ?? 10, { path: "/sync/stream" }, Buffer.from(JSON.stringify(request))));
    });
    this.ws.on("message", (data: Buffer) => {
      const { type, flags, data: payload = Buffer.alloc(0) } = decodeFrame(data);
      if (type === FrameType.PAYLOAD && flags & Flags.NEXT) {
        this.push({ line: deserialize(payload) });
        if (o.autoRequest !== false) this.ws.send(requestNFrame(1, 1));
      } else if (type === FrameType.PAYLOAD && flags & Flags.COMPLETE) this.push({ complete: true });
      else if (type === FrameType.ERROR) this.push({ error: payload.subarray(4).toString(), code: payload.readUInt32BE(0) });
    });
    this.ws.on("close", () => this.push({ closed: true }));
    this.ws.on("error", () => this.push({ closed: true }));
  }

  private push(e: Event): void {
    const waiter = this.waiters.shift();
    if (waiter) waiter(e);
    else this.queue.push(e);
  }

  next(timeoutMs = 5000): Promise<Event> {
    const queued = this.queue.shift();
    if (queued) return Promise.resolve(queued);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== done);
        reject(new Error("no sync event in time"));
      }, timeoutMs);
      const done = (e: Event) => {
        clearTimeout(timer);
        resolve(e);
      };
      this.waiters.push(done);
    });
  }

  pending(): number {
    return this.queue.length;
  }

  /** Feeds lines to the replica until a checkpoint completes; answers the lines seen. */
  async syncUntilComplete(replica: Replica): Promise<Line[]> {
    const seen: Line[] = [];
    for (;;) {
      const e = await this.next();
      if (!("line" in e)) throw new Error(`stream ended: ${JSON.stringify(e)}`);
      seen.push(e.line);
      replica.apply(e.line);
      if (e.line.checkpoint_complete) return seen;
    }
  }

  close(): void {
    this.ws.close();
  }
}
