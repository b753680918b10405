import type { Db } from "../db/open.js";
import { uuid } from "../util/ids.js";
import { putRow } from "./rows.js";

/** Appends a domain event to the organisation's event log (a synced table). */
export function recordEvent(db: Db, tenantId: string, type: string, entityId: string, at = new Date().toISOString()): string {
  const id = uuid();
  putRow(db, "events", { id, tenant_id: tenantId, type, occurred_at: at, entity_id: entityId, created_at: at });
  return id;
}
