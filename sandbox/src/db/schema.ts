/** Rows synced to the app: the columns are exactly those the app's local schema declares. */
export const syncedColumns = {
  actionable_items: [
    "tenant_id", "source_event_id", "assigned_to", "category", "title", "status", "priority",
    "ai_summary", "ai_draft_reply", "raw_body", "sender_name", "sender_email", "sender_phone",
    "created_at", "updated_at", "snoozed_until", "enriched_at",
  ],
  events: ["tenant_id", "type", "occurred_at", "entity_id", "created_at"],
  leases: [
    "tenant_id", "building_id", "unit_ref", "tenant_name", "monthly_rent", "deposit",
    "start_date", "end_date", "status", "created_at", "updated_at",
  ],
  rent_payments: ["tenant_id", "lease_id", "period", "amount_cents", "paid_at", "method", "created_at", "updated_at"],
} as const;

export type SyncedTable = keyof typeof syncedColumns;

export const syncedTables = Object.keys(syncedColumns) as SyncedTable[];

export const isSyncedTable = (name: unknown): name is SyncedTable =>
  typeof name === "string" && Object.hasOwn(syncedColumns, name);

const integerColumns = new Set(["monthly_rent", "deposit", "amount_cents"]);

const syncedDdl = syncedTables.map((table) => {
  const cols = syncedColumns[table].map((c) => `${c} ${integerColumns.has(c) ? "INTEGER" : "TEXT"}`);
  return `CREATE TABLE IF NOT EXISTS ${table} (id TEXT PRIMARY KEY, ${cols.join(", ")});
CREATE INDEX IF NOT EXISTS ${table}_tenant ON ${table}(tenant_id);`;
});

/**
 * A contact as the API lists it, kept in its row's `listed` column by triggers on every write:
 * the list only joins these, where writing ten thousand of them on each search took most of its time.
 */
export const contactListed = `json_object('id', id, 'display_name', display_name, 'email', email, 'phone', phone,
  'company', company, 'notes', notes, 'metadata', json(metadata))`;

/** Tables that a reset empties; meta, db_keys and write_checkpoints outlive a reset on purpose. */
export const resettableTables = [
  ...syncedTables, "oplog", "buckets", "organisations", "buildings", "identities", "sessions", "login_flows",
  "documents", "contacts", "sent_replies", "idempotency_keys", "general_meetings", "extension_activations", "vault_secrets",
  "event_payloads",
];

export const ddl = `
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS organisations (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, plan TEXT NOT NULL, email TEXT NOT NULL, phone TEXT NOT NULL,
  timezone TEXT NOT NULL, max_users INTEGER NOT NULL, max_buildings INTEGER NOT NULL, max_storage_gb INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS buildings (
  id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, name TEXT NOT NULL, address TEXT, postal_code TEXT, city TEXT,
  country TEXT, lots_count INTEGER, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS buildings_tenant ON buildings(tenant_id);
CREATE TABLE IF NOT EXISTS identities (
  id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, traits TEXT NOT NULL, password_hash TEXT NOT NULL,
  metadata_public TEXT, state TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  state_changed_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, identity_id TEXT NOT NULL, active INTEGER NOT NULL,
  issued_at TEXT NOT NULL, authenticated_at TEXT NOT NULL, expires_at TEXT NOT NULL, device TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS login_flows (
  id TEXT PRIMARY KEY, issued_at TEXT NOT NULL, expires_at TEXT NOT NULL, request_url TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS db_keys (identity_id TEXT PRIMARY KEY, key TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS documents (
  id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, event_id TEXT, name TEXT NOT NULL, content_type TEXT NOT NULL,
  folder_path TEXT NOT NULL, size_bytes INTEGER NOT NULL, status TEXT NOT NULL, path TEXT UNIQUE,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL, content BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS documents_event ON documents(tenant_id, event_id);
CREATE TABLE IF NOT EXISTS contacts (
  id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, display_name TEXT NOT NULL, email TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '', company TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '',
  metadata TEXT NOT NULL DEFAULT '{}', search_text TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  listed TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS contacts_tenant ON contacts(tenant_id, display_name);
CREATE INDEX IF NOT EXISTS contacts_search ON contacts(tenant_id, search_text);
CREATE TRIGGER IF NOT EXISTS contacts_listed_insert AFTER INSERT ON contacts BEGIN
  UPDATE contacts SET listed = ${contactListed} WHERE rowid = NEW.rowid; END;
CREATE TRIGGER IF NOT EXISTS contacts_listed_update AFTER UPDATE OF id, display_name, email, phone, company, notes, metadata ON contacts BEGIN
  UPDATE contacts SET listed = ${contactListed} WHERE rowid = NEW.rowid; END;
CREATE TABLE IF NOT EXISTS sent_replies (
  id TEXT PRIMARY KEY, item_id TEXT NOT NULL, tenant_id TEXT NOT NULL, sent_by TEXT NOT NULL,
  recipient TEXT NOT NULL, body TEXT NOT NULL, sent_at TEXT NOT NULL, UNIQUE (item_id, body));
CREATE TABLE IF NOT EXISTS idempotency_keys (
  tenant_id TEXT NOT NULL, key TEXT NOT NULL, fingerprint TEXT NOT NULL, body TEXT NOT NULL, created_at TEXT NOT NULL,
  PRIMARY KEY (tenant_id, key));
CREATE TABLE IF NOT EXISTS oplog (
  op_id INTEGER PRIMARY KEY, bucket TEXT NOT NULL, op TEXT NOT NULL, object_type TEXT NOT NULL,
  object_id TEXT NOT NULL, data TEXT, checksum INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS oplog_bucket ON oplog(bucket, op_id);
CREATE TABLE IF NOT EXISTS buckets (
  name TEXT PRIMARY KEY, checksum INTEGER NOT NULL, count INTEGER NOT NULL, last_op_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS write_checkpoints (
  user_id TEXT NOT NULL, client_id TEXT NOT NULL, value INTEGER NOT NULL, PRIMARY KEY (user_id, client_id));
${syncedDdl.join("\n")}
CREATE INDEX IF NOT EXISTS items_snoozed ON actionable_items(status, snoozed_until);
-- General meetings of co-owners: read only through the API; a building with meetings cannot be deleted.
CREATE TABLE IF NOT EXISTS general_meetings (
  id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, building_id TEXT, type TEXT NOT NULL, date TEXT NOT NULL,
  quorum REAL, status TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS general_meetings_tenant ON general_meetings(tenant_id, date);
CREATE INDEX IF NOT EXISTS general_meetings_building ON general_meetings(building_id);
-- The marketplace's extensions an organisation has switched on; no row means off.
CREATE TABLE IF NOT EXISTS extension_activations (
  tenant_id TEXT NOT NULL, extension_id TEXT NOT NULL, enabled_by TEXT NOT NULL, enabled_at TEXT NOT NULL,
  PRIMARY KEY (tenant_id, extension_id));
-- The vault: metadata in clear, the secret part (url, username, password) sealed with the key
-- file beside the database; "name" is the storage name, "logical_name" the one shown.
CREATE TABLE IF NOT EXISTS vault_secrets (
  tenant_id TEXT NOT NULL, name TEXT NOT NULL, logical_name TEXT NOT NULL, category TEXT NOT NULL,
  description TEXT NOT NULL, folder TEXT NOT NULL, sealed BLOB NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  PRIMARY KEY (tenant_id, name));
CREATE INDEX IF NOT EXISTS vault_secrets_logical ON vault_secrets(tenant_id, logical_name);
CREATE TABLE IF NOT EXISTS event_payloads (event_id TEXT PRIMARY KEY, payload TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS events_tenant_type ON events(tenant_id, type);
`;
