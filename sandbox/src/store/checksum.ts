import { createHash } from "node:crypto";

/** First four bytes, little-endian, of sha256 over the op's identity and data, as the real service does. */
export function opChecksum(op: "PUT" | "REMOVE", type: string, id: string, data: string | null): number {
  const text = op === "PUT" ? `put.${type}.${id}.${data}` : `delete.${type}.${id}`;
  return createHash("sha256").update(text).digest().readUInt32LE(0);
}

export const addChecksums = (a: number, b: number): number => (a + b) >>> 0;
