import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { randomBytes } from "node:crypto";

const keyBytes = 32;

/**
 * The key that seals the vault's secrets, kept in a file of its own beside the database it
 * protects (never inside it): made once, readable by the sandbox's user only. A file of the
 * wrong size stops the start rather than being replaced, which would lose every secret.
 */
export function loadVaultKey(dir: string): Buffer {
  const file = path.join(dir, "vault.key");
  try {
    writeFileSync(file, randomBytes(keyBytes), { flag: "wx", mode: 0o600 });
  } catch (e) {
    if ((e as NodeJS.ErrnoException).code !== "EEXIST") throw e;
  }
  const key = readFileSync(file);
  if (key.length !== keyBytes) throw new Error(`${file} holds ${key.length} bytes where a vault key has ${keyBytes}`);
  return key;
}
