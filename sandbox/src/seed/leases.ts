import type { Db } from "../db/open.js";
import { putRow } from "../store/rows.js";
import { recordEvent } from "../store/events.js";
import type { Random } from "./random.js";
import { person } from "./people.js";

export interface LeaseInfo { id: string; buildingId: string; building: string; unit: string; tenantName: string; rent: number }

const day = 86400000;
const isoDate = (t: number) => new Date(t).toISOString().slice(0, 10);

/** Leases spread over the buildings, with ends past, near and far, and some open-ended. */
export function seedLeases(db: Db, rng: Random, tenantId: string, buildings: string[], perBuilding: number, now: number, events: boolean): LeaseInfo[] {
  const leases: LeaseInfo[] = [];
  buildings.forEach((building, b) => {
    const buildingId = rng.uuid();
    for (let i = 0; i < perBuilding; i++) {
      const id = rng.uuid();
      const unit = `Bât. ${String.fromCharCode(65 + (i % 3))} – Apt ${b + 1}${String(i + 1).padStart(2, "0")}`;
      const tenantName = person(rng).name;
      const rent = rng.int(45, 180) * 1000 + rng.pick([0, 0, 500, 2550]);
      const start = now - rng.int(60, 5 * 365) * day;
      const kind = rng.weighted([["open", 3], ["far", 4], ["soon", 2], ["past", 1], ["terminated", 1]] as const);
      const end = kind === "open" ? null
        : kind === "soon" ? now + rng.int(5, 55) * day
          : kind === "past" || kind === "terminated" ? now - rng.int(5, 200) * day
            : now + rng.int(120, 900) * day;
      const at = new Date(start).toISOString();
      putRow(db, "leases", {
        id, tenant_id: tenantId, building_id: buildingId, unit_ref: unit, tenant_name: tenantName,
        monthly_rent: rent, deposit: rent * rng.pick([1, 2]), start_date: isoDate(start), end_date: end === null ? null : isoDate(end),
        status: kind === "terminated" ? "TERMINATED" : "ACTIVE", created_at: at, updated_at: at,
      });
      if (events) recordEvent(db, tenantId, "LEASE_SIGNED", id, at);
      if (kind !== "terminated") leases.push({ id, buildingId, building, unit, tenantName, rent });
    }
  });
  return leases;
}

/** Six months of rents per running lease: past months mostly paid, the current month mostly expected. */
export function seedPayments(db: Db, rng: Random, tenantId: string, leases: LeaseInfo[], now: number, events: boolean): void {
  const today = new Date(now);
  for (const lease of leases) {
    for (let back = 5; back >= 0; back--) {
      const due = Date.UTC(today.getUTCFullYear(), today.getUTCMonth() - back, 5);
      const paid = back === 0 ? rng.chance(0.3) && due < now : rng.chance(0.93);
      const paidAt = paid ? new Date(due + rng.int(-3, 6) * day + rng.int(8, 18) * 3600000).toISOString() : null;
      const id = rng.uuid();
      const at = new Date(due - 20 * day).toISOString();
      putRow(db, "rent_payments", {
        id, tenant_id: tenantId, lease_id: lease.id, period: isoDate(due), amount_cents: lease.rent, paid_at: paidAt,
        method: paid ? rng.pick(["VIREMENT", "PRELEVEMENT", "PRELEVEMENT", "CHEQUE"]) : null, created_at: at, updated_at: paidAt ?? at,
      });
      if (events && paidAt) recordEvent(db, tenantId, "RENT_PAYMENT_RECEIVED", id, paidAt);
    }
  }
}
