import { stmt, type Db } from "../db/open.js";
import { syncedColumns, type SyncedTable } from "../db/schema.js";
import { appendOp, bucketFor } from "./oplog.js";
import { changes } from "./changes.js";

export type Row = Record<string, string | number | null>;

/** The row's columns without its id, as the sync line's `data` text. */
function rowData(table: SyncedTable, row: Row): string {
  const data: Row = {};
  for (const c of syncedColumns[table]) data[c] = row[c] ?? null;
  return JSON.stringify(data);
}

export function getRow(db: Db, table: SyncedTable, id: string): Row | undefined {
  return stmt(db, `SELECT * FROM ${table} WHERE id = ?`).get(id) as Row | undefined;
}

/**
 * Inserts or replaces a synced row and logs it for the sync service in the same
 * transaction. A write that changes nothing logs nothing. Returns whether it changed.
 */
export function putRow(db: Db, table: SyncedTable, row: Row & { id: string; tenant_id: string }): boolean {
  const cols = ["id", ...syncedColumns[table]];
  const write = db.transaction(() => {
    const before = getRow(db, table, row.id);
    if (before && before.tenant_id !== row.tenant_id) throw new Error(`row ${row.id} belongs to another tenant`);
    const data = rowData(table, row);
    if (before && rowData(table, before) === data) return false;
    stmt(db, `INSERT OR REPLACE INTO ${table} (${cols.join(", ")}) VALUES (${cols.map(() => "?").join(", ")})`)
      .run(...cols.map((c) => row[c] ?? null));
    appendOp(db, bucketFor(db, row.tenant_id), "PUT", table, row.id, data);
    return true;
  });
  const changed = write();
  if (changed) changes.emit("ops");
  return changed;
}

/**
 * Sends `data` as the sync line's `data` text of a row, as it is, whatever it holds: what a
 * faulty service would stream. The service's own table is left as it was.
 */
export function putRawData(db: Db, table: SyncedTable, id: string, tenantId: string, data: string): void {
  db.transaction(() => appendOp(db, bucketFor(db, tenantId), "PUT", table, id, data))();
  changes.emit("ops");
}

export function removeRow(db: Db, table: SyncedTable, id: string): boolean {
  const remove = db.transaction(() => {
    const before = getRow(db, table, id);
    if (!before) return false;
    stmt(db, `DELETE FROM ${table} WHERE id = ?`).run(id);
    appendOp(db, bucketFor(db, String(before.tenant_id)), "REMOVE", table, id, null);
    return true;
  });
  const removed = remove();
  if (removed) changes.emit("ops");
  return removed;
}
