import { getMeta, setMeta, stmt, type Db } from "../db/open.js";
import { addChecksums, opChecksum } from "./checksum.js";

export interface Op {
  op_id: number;
  op: "PUT" | "REMOVE";
  object_type: string;
  object_id: string;
  data: string | null;
  checksum: number;
}

export interface BucketState { name: string; checksum: number; count: number; last_op_id: number }

/** The op id counter is global and survives resets, so a client's position is never ahead of new ops. */
export const lastOpId = (db: Db): number => Number(getMeta(db, "last_op_id") ?? 0);

export const generation = (db: Db): number => Number(getMeta(db, "generation") ?? 1);

/** One bucket per organisation; the generation renames it after a reset so clients drop the old rows. */
export const bucketFor = (db: Db, tenantId: string): string => `org_data["${tenantId}",${generation(db)}]`;

export function appendOp(db: Db, bucket: string, op: Op["op"], type: string, id: string, data: string | null): number {
  const opId = lastOpId(db) + 1;
  const checksum = opChecksum(op, type, id, data);
  stmt(db, "INSERT INTO oplog (op_id, bucket, op, object_type, object_id, data, checksum) VALUES (?, ?, ?, ?, ?, ?, ?)")
    .run(opId, bucket, op, type, id, data, checksum);
  const prev = stmt(db, "SELECT checksum FROM buckets WHERE name = ?").get(bucket) as { checksum: number } | undefined;
  stmt(db, `INSERT INTO buckets (name, checksum, count, last_op_id) VALUES (?, ?, 1, ?)
    ON CONFLICT(name) DO UPDATE SET checksum = excluded.checksum, count = count + 1, last_op_id = excluded.last_op_id`)
    .run(bucket, addChecksums(prev?.checksum ?? 0, checksum), opId);
  setMeta(db, "last_op_id", String(opId));
  return opId;
}

export function bucketState(db: Db, name: string): BucketState {
  const row = stmt(db, "SELECT name, checksum, count, last_op_id FROM buckets WHERE name = ?").get(name) as BucketState | undefined;
  return row ?? { name, checksum: 0, count: 0, last_op_id: 0 };
}

/** Ops of one bucket with after < op_id <= upto, oldest first. */
export function readOps(db: Db, bucket: string, after: number, upto: number, limit: number): Op[] {
  return stmt(db, `SELECT op_id, op, object_type, object_id, data, checksum FROM oplog
    WHERE bucket = ? AND op_id > ? AND op_id <= ? ORDER BY op_id LIMIT ?`).all(bucket, after, upto, limit) as Op[];
}
