import { stmt, type Db } from "../db/open.js";
import { putRow } from "../store/rows.js";
import { recordEvent } from "../store/events.js";
import type { Random } from "./random.js";
import type { BuildingSeed } from "./organisations.js";
import { person } from "./people.js";

export interface BuildingInfo { id: string; name: string; leases: number }

export interface LeaseInfo {
  id: string; buildingId: string; building: string; unit: string; tenantName: string; rent: number;
  firstMonth: string; lastMonth: string | null; // "YYYY-MM" of its start and end
  terminated: boolean;
  arrears: boolean; // its previous month is unpaid and the one before paid, whatever the draw
}

const day = 86400000;
const isoDate = (t: number) => new Date(t).toISOString().slice(0, 10);

/** The buildings with their share of `leases`, spread as evenly as possible (the first ones take the remainder). */
export function seedBuildings(db: Db, rng: Random, tenantId: string, buildings: BuildingSeed[], leases: number, now: number): BuildingInfo[] {
  return buildings.map((b, i) => {
    const share = Math.floor(leases / buildings.length) + (i < leases % buildings.length ? 1 : 0);
    const id = rng.uuid();
    const at = new Date(now - rng.int(400, 3000) * day).toISOString();
    stmt(db, `INSERT INTO buildings (id, tenant_id, name, address, postal_code, city, country, lots_count, created_at, updated_at)
      VALUES (?, ?, ?, ?, ?, ?, 'France', ?, ?, ?)`).run(id, tenantId, b.name, b.address, b.postalCode, b.city, share + rng.int(2, 24), at, at);
    return { id, name: b.name, leases: share };
  });
}

type Kind = "open" | "far" | "soon" | "past" | "terminated";

/** The organisation's first leases show one of each state whatever the draw; the rest are drawn. */
const firstKinds: Kind[] = ["soon", "past", "terminated", "open"];

/**
 * Leases over the buildings, with ends past, near and far, and some open-ended. Ended and
 * terminated leases end at least a month after they began.
 */
export function seedLeases(db: Db, rng: Random, tenantId: string, buildings: BuildingInfo[], minAgeDays: number, now: number, events: boolean): LeaseInfo[] {
  const leases: LeaseInfo[] = [];
  for (const [b, building] of buildings.entries()) {
    const width = Math.max(2, String(building.leases).length);
    for (let i = 0; i < building.leases; i++) {
      const id = rng.uuid();
      const unit = `Bât. ${String.fromCharCode(65 + (i % 3))} – Apt ${b + 1}${String(i + 1).padStart(width, "0")}`;
      const tenantName = person(rng).name;
      const rent = rng.int(45, 180) * 1000 + rng.pick([0, 0, 500, 2550]);
      const forced = firstKinds[leases.length];
      // The forced leases are old enough to have rents in every recent month.
      const age = rng.int(forced ? Math.max(minAgeDays, 400) : minAgeDays, 5 * 365);
      const start = now - age * day;
      const kind = forced ?? rng.weighted([["open", 3], ["far", 4], ["soon", 2], ["past", 1], ["terminated", 1]] as const);
      const end = kind === "open" ? null
        : kind === "soon" ? now + rng.int(5, 55) * day
          : kind === "past" || kind === "terminated" ? now - rng.int(5, Math.min(200, age - 30)) * day
            : now + rng.int(120, 900) * day;
      const at = new Date(start).toISOString();
      putRow(db, "leases", {
        id, tenant_id: tenantId, building_id: building.id, unit_ref: unit, tenant_name: tenantName,
        monthly_rent: rent, deposit: rent * rng.pick([1, 2]), start_date: isoDate(start), end_date: end === null ? null : isoDate(end),
        status: kind === "terminated" ? "TERMINATED" : "ACTIVE", created_at: at, updated_at: at,
      });
      if (events) recordEvent(db, tenantId, "LEASE_SIGNED", id, at);
      leases.push({
        id, buildingId: building.id, building: building.name, unit, tenantName, rent,
        firstMonth: isoDate(start).slice(0, 7), lastMonth: end === null ? null : isoDate(end).slice(0, 7), terminated: kind === "terminated",
        arrears: leases.length === 0,
      });
    }
  }
  return leases;
}

/**
 * Rents of the current month and the `months − 1` before it, within each lease's months:
 * past months mostly paid, the current month mostly expected.
 */
export function seedPayments(db: Db, rng: Random, tenantId: string, leases: LeaseInfo[], months: number, now: number, events: boolean): void {
  const today = new Date(now);
  for (const lease of leases) {
    for (let back = months - 1; back >= 0; back--) {
      const due = Date.UTC(today.getUTCFullYear(), today.getUTCMonth() - back, 5);
      const month = isoDate(due).slice(0, 7);
      if (month < lease.firstMonth || (lease.lastMonth !== null && month > lease.lastMonth)) continue;
      const drawn = back === 0 ? rng.chance(0.3) && due < now : rng.chance(0.93);
      const paid = lease.arrears && (back === 1 || back === 2) ? back === 2 : drawn;
      const paidAt = paid ? new Date(Math.min(now - 3600000, due + rng.int(-3, 6) * day + rng.int(8, 18) * 3600000)).toISOString() : null;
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
