import { createCipheriv, createDecipheriv, randomBytes } from "node:crypto";
import { stmt, vaultKey, type Db } from "../db/open.js";
import { uuid } from "../util/ids.js";

/** The part of an entry that is sealed at rest and answered by the read call only. */
export interface SecretPart { url: string; username: string; password: string }

export interface VaultEntry {
  logical_name: string;
  category: string;
  description: string;
  folder: string;
  secret: SecretPart;
}

const version = 1;
const nonceBytes = 12;
const tagBytes = 16;

// The tenant and the entry's storage name are bound to the sealed bytes: a sealed value
// copied onto another row, or another organisation's, does not open.
const boundTo = (tenantId: string, name: string) => Buffer.from(`${tenantId}\0${name}`, "utf8");

/** version (1 byte) | nonce (12) | AES-256-GCM ciphertext | tag (16). */
export function seal(key: Buffer, tenantId: string, name: string, part: SecretPart): Buffer {
  const nonce = randomBytes(nonceBytes);
  const cipher = createCipheriv("aes-256-gcm", key, nonce).setAAD(boundTo(tenantId, name));
  const body = Buffer.concat([cipher.update(JSON.stringify(part), "utf8"), cipher.final()]);
  return Buffer.concat([Buffer.from([version]), nonce, body, cipher.getAuthTag()]);
}

/** The secret part, or null when the bytes are not a sealed value of this key, tenant and name. */
export function unseal(key: Buffer, tenantId: string, name: string, sealed: Buffer): SecretPart | null {
  if (sealed.length < 1 + nonceBytes + tagBytes || sealed[0] !== version) return null;
  try {
    const decipher = createDecipheriv("aes-256-gcm", key, sealed.subarray(1, 1 + nonceBytes)).setAAD(boundTo(tenantId, name));
    decipher.setAuthTag(sealed.subarray(sealed.length - tagBytes));
    const text = Buffer.concat([decipher.update(sealed.subarray(1 + nonceBytes, sealed.length - tagBytes)), decipher.final()]);
    const part = JSON.parse(text.toString("utf8")) as SecretPart;
    return { url: part.url, username: part.username, password: part.password };
  } catch {
    return null;
  }
}

/** Stores a new entry under a fresh storage name and answers that name. */
export function insertVaultEntry(db: Db, tenantId: string, entry: VaultEntry, now = new Date().toISOString()): string {
  const name = uuid();
  stmt(db, `INSERT INTO vault_secrets (tenant_id, name, logical_name, category, description, folder, sealed, created_at, updated_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`)
    .run(tenantId, name, entry.logical_name, entry.category, entry.description, entry.folder, seal(vaultKey(db), tenantId, name, entry.secret), now, now);
  return name;
}
