import type { Db } from "../db/open.js";
import { changes } from "../store/changes.js";

/**
 * One always-increasing counter per user and client id. The API applies every write before it
 * answers, so when the client asks for a write checkpoint its uploads already exist as ops.
 */
export function nextWriteCheckpoint(db: Db, userId: string, clientId: string): number {
  const row = db.prepare(`INSERT INTO write_checkpoints (user_id, client_id, value) VALUES (?, ?, 1)
    ON CONFLICT(user_id, client_id) DO UPDATE SET value = value + 1 RETURNING value`).get(userId, clientId) as { value: number };
  changes.emit("write-checkpoint", userId, clientId);
  return row.value;
}

export function currentWriteCheckpoint(db: Db, userId: string, clientId: string): number | null {
  const row = db.prepare("SELECT value FROM write_checkpoints WHERE user_id = ? AND client_id = ?").get(userId, clientId) as { value: number } | undefined;
  return row?.value ?? null;
}
