import { stmt, type Db } from "../db/open.js";
import { nameUuid } from "../util/ids.js";
import type { BuildingInfo } from "./leases.js";

const day = 86400000;
const isoDate = (t: number) => new Date(t).toISOString().slice(0, 10);

interface Meeting { type: "ordinary" | "extraordinary"; inDays: number; quorum: number | null; status: string }

/**
 * Each building's meetings: last year's annual one held, the next one called or planned, and
 * for every other building an extraordinary one; a meeting on second call needs no quorum (0),
 * one not yet held has none (null). Fixed rather than drawn, so the other demo data stays as it was.
 */
function meetingsOf(i: number): Meeting[] {
  const held: Meeting = { type: "ordinary", inDays: -(300 + 17 * i), quorum: [62, 48, 71, 55][i % 4], status: "Tenue" };
  const next: Meeting = { type: "ordinary", inDays: 12 + 23 * i, quorum: null, status: i % 2 === 0 ? "Convoquée" : "Planifiée" };
  if (i % 2 === 1) return [held, next];
  const extraordinary: Meeting = i % 4 === 0
    ? { type: "extraordinary", inDays: -(45 + 9 * i), quorum: 0, status: "Tenue" }
    : { type: "extraordinary", inDays: -(20 + 5 * i), quorum: 33, status: "Reportée" };
  return [held, extraordinary, next];
}

/** The general meetings of an organisation's buildings, plus one of its own not tied to a building. */
export function seedMeetings(db: Db, tenantId: string, buildings: BuildingInfo[], now: number): void {
  const insert = stmt(db, `INSERT INTO general_meetings (id, tenant_id, building_id, type, date, quorum, status, created_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?)`);
  const at = new Date(now).toISOString();
  for (const [i, building] of buildings.entries()) {
    for (const [n, m] of meetingsOf(i).entries()) {
      insert.run(nameUuid(`meeting:${building.id}:${n}`), tenantId, building.id, m.type, isoDate(now + m.inDays * day), m.quorum, m.status, at);
    }
  }
  insert.run(nameUuid(`meeting:${tenantId}:council`), tenantId, null, "ordinary", isoDate(now + 40 * day), null, "Annulée", at);
}
