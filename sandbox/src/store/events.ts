import { stmt, type Db } from "../db/open.js";
import { uuid } from "../util/ids.js";
import { putRow } from "./rows.js";

/**
 * Appends a domain event to the organisation's event log (a synced table). Its payload, when
 * it has one, stays on the service: the events API returns it, the replica does not hold it.
 */
export function recordEvent(
  db: Db, tenantId: string, type: string, entityId: string, at = new Date().toISOString(), payload?: Record<string, unknown>,
): string {
  const id = uuid();
  putRow(db, "events", { id, tenant_id: tenantId, type, occurred_at: at, entity_id: entityId, created_at: at });
  if (payload) stmt(db, "INSERT INTO event_payloads (event_id, payload) VALUES (?, ?)").run(id, JSON.stringify(payload));
  return id;
}

export interface ListedEvent {
  id: string; type: string; occurred_at: string; entity_id: string; created_at: string; payload: Record<string, unknown> | null;
}

/** Most events one answer holds. */
export const maxListedEvents = 5000;

/**
 * The organisation's events, oldest first, of one type when given, whose moment lies in
 * [from, to) when given: the payload's `start` when it has one, else when it occurred. Both are
 * stored as UTC ISO texts, so they compare as text.
 */
export function listEvents(db: Db, tenantId: string, filter: { type?: string; from?: Date; to?: Date }): ListedEvent[] {
  const rows = stmt(db, `SELECT e.id, e.type, e.occurred_at, e.entity_id, e.created_at, p.payload,
      coalesce(json_extract(p.payload, '$.start'), e.occurred_at) AS moment
    FROM events e LEFT JOIN event_payloads p ON p.event_id = e.id
    WHERE e.tenant_id = @tenant AND (@type IS NULL OR e.type = @type)
      AND (@from IS NULL OR moment >= @from) AND (@to IS NULL OR moment < @to)
    ORDER BY moment, e.rowid LIMIT ${maxListedEvents}`)
    .all({ tenant: tenantId, type: filter.type ?? null, from: filter.from?.toISOString() ?? null, to: filter.to?.toISOString() ?? null }) as
    (Omit<ListedEvent, "payload"> & { payload: string | null; moment: string })[];
  return rows.map(({ id, type, occurred_at, entity_id, created_at, payload }) =>
    ({ id, type, occurred_at, entity_id, created_at, payload: payload === null ? null : (JSON.parse(payload) as Record<string, unknown>) }));
}
