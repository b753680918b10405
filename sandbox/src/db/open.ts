import Database from "better-sqlite3";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { randomBytes } from "node:crypto";
import { contactListed, ddl } from "./schema.js";
import { loadVaultKey } from "../store/vault-key.js";

export type Db = Database.Database;

export function openDatabase(file: string): Db {
  mkdirSync(path.dirname(file), { recursive: true });
  const db = new Database(file);
  db.pragma("journal_mode = WAL");
  db.pragma("synchronous = NORMAL");
  // The seed commands may write while the services run; wait for their lock instead of failing.
  db.pragma("busy_timeout = 5000");
  const addedListing = addContactListing(db);
  db.exec(ddl);
  if (addedListing) db.exec(`UPDATE contacts SET listed = ${contactListed}`);
  ensureSecret(db, "sync_token_secret");
  ensureSecret(db, "download_url_secret");
  vaultKeys.set(db, loadVaultKey(path.dirname(file)));
  return db;
}

/** A state folder from before contacts kept their listed form gets the column; answers whether it did. */
function addContactListing(db: Db): boolean {
  const columns = db.prepare("SELECT name FROM pragma_table_info('contacts')").pluck().all() as string[];
  if (columns.length === 0 || columns.includes("listed")) return false;
  db.exec("ALTER TABLE contacts ADD COLUMN listed TEXT NOT NULL DEFAULT ''");
  return true;
}

const statements = new WeakMap<Db, Map<string, Database.Statement>>();

/** A prepared statement kept per connection: the write paths run them tens of thousands of times. */
export function stmt(db: Db, sql: string): Database.Statement {
  let cache = statements.get(db);
  if (!cache) statements.set(db, (cache = new Map()));
  let statement = cache.get(sql);
  if (!statement) cache.set(sql, (statement = db.prepare(sql)));
  return statement;
}

export function getMeta(db: Db, key: string): string | undefined {
  const row = stmt(db, "SELECT value FROM meta WHERE key = ?").get(key) as { value: string } | undefined;
  return row?.value;
}

export function setMeta(db: Db, key: string, value: string): void {
  stmt(db, "INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value").run(key, value);
}

/** Signing secrets are made once per state folder and never leave it. */
function ensureSecret(db: Db, key: string): void {
  if (getMeta(db, key) === undefined) setMeta(db, key, randomBytes(32).toString("hex"));
}

export function secret(db: Db, key: "sync_token_secret" | "download_url_secret"): Buffer {
  const value = getMeta(db, key);
  if (value === undefined) throw new Error(`no ${key} in the state folder's database`);
  return Buffer.from(value, "hex");
}

const vaultKeys = new WeakMap<Db, Buffer>();

/** The key sealing the vault's secrets of this database, read from the state folder when it was opened. */
export function vaultKey(db: Db): Buffer {
  const key = vaultKeys.get(db);
  if (!key) throw new Error("vault key missing: the database was not opened through openDatabase");
  return key;
}
