import type { Db } from "../db/open.js";
import { putRow } from "../store/rows.js";
import { fold } from "../util/fold.js";
import { uuid } from "../util/ids.js";
import { quoted, type Column, type ImportReport, type Table } from "./table.js";

type Key = "building" | "unit" | "tenant" | "rent" | "deposit" | "start" | "end" | "status";

/** Lease columns: the first name of each is the one the service suggests. */
export const leaseColumns: readonly Column<Key>[] = [
  { key: "building", names: ["immeuble", "building", "residence"], required: true },
  { key: "unit", names: ["lot", "unit", "logement", "unitref"], required: true },
  { key: "tenant", names: ["locataire", "tenant", "tenantname"], required: true },
  { key: "rent", names: ["loyer", "rent", "monthlyrent"], required: true },
  { key: "deposit", names: ["depot", "deposit", "depotdegarantie"], required: false },
  { key: "start", names: ["debut", "start", "datededebut", "startdate"], required: true },
  { key: "end", names: ["fin", "end", "datedefin", "enddate"], required: false },
  { key: "status", names: ["statut", "status"], required: false },
];

const maxCents = 100_000_000; // 1 000 000 €

/** Euros as written in a sheet ("850", "1 250,50 €", "99.9") → cents; undefined when unreadable or too large. */
export function euroCents(text: string): number | undefined {
  const m = /^(\d{1,9})(?:[,.](\d{1,2}))?$/.exec(text.replace(/€|eur$/i, "").replace(/[\s\u00a0\u202f]/g, ""));
  if (!m) return undefined;
  const cents = Number(m[1]) * 100 + Number((m[2] ?? "0").padEnd(2, "0"));
  return cents <= maxCents ? cents : undefined;
}

/** "2025-03-01" or "01/03/2025" → "2025-03-01" when it is a real calendar day; else undefined. */
export function isoDay(text: string): string | undefined {
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text), french = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(text);
  const [year, month, day] = iso ? [iso[1], iso[2], iso[3]] : french ? [french[3], french[2], french[1]] : [];
  if (year === undefined) return undefined;
  const y = Number(year), mo = Number(month), d = Number(day);
  const date = new Date(Date.UTC(y, mo - 1, d));
  if (y < 1900 || y > 2200 || date.getUTCMonth() !== mo - 1 || date.getUTCDate() !== d) return undefined;
  return `${year}-${month}-${day}`;
}

const statuses: Record<string, "ACTIVE" | "TERMINATED"> = {
  "": "ACTIVE", active: "ACTIVE", actif: "ACTIVE", "en cours": "ACTIVE", terminated: "TERMINATED", resilie: "TERMINATED",
};

interface Lease {
  building_id: string; unit_ref: string; tenant_name: string; monthly_rent: number; deposit: number;
  start_date: string; end_date: string | null; status: string;
}

/** The lease a row describes, or the reason it describes none. `buildings`: folded name → id. */
export function leaseOf(v: Record<Key, string>, buildings: Map<string, string>): Lease | string {
  if (v.building === "") return "Immeuble manquant";
  const building = buildings.get(fold(v.building));
  if (!building) return `Immeuble inconnu : ${quoted(v.building)}`;
  if (v.unit === "") return "Lot manquant";
  if (v.tenant === "") return "Locataire manquant";
  if (v.unit.length > 200 || v.tenant.length > 200) return "Lot ou locataire trop long (200 caractères au maximum)";
  if (v.rent === "") return "Loyer manquant";
  const rent = euroCents(v.rent);
  if (!rent) return `Loyer invalide : ${quoted(v.rent)}`;
  const deposit = v.deposit === "" ? 0 : euroCents(v.deposit);
  if (deposit === undefined) return `Dépôt de garantie invalide : ${quoted(v.deposit)}`;
  if (v.start === "") return "Date de début manquante";
  const start = isoDay(v.start);
  if (!start) return `Date de début invalide : ${quoted(v.start)}`;
  const end = v.end === "" ? null : isoDay(v.end);
  if (end === undefined) return `Date de fin invalide : ${quoted(v.end)}`;
  if (end !== null && end <= start) return `Date de fin avant le début : ${quoted(v.end)}`;
  const status = statuses[fold(v.status)];
  if (!status) return `Statut inconnu : ${quoted(v.status)} (ACTIVE ou TERMINATED)`;
  return { building_id: building, unit_ref: v.unit, tenant_name: v.tenant, monthly_rent: rent, deposit, start_date: start, end_date: end, status };
}

const identity = (l: Lease): string =>
  JSON.stringify([l.building_id, l.unit_ref, l.tenant_name, l.monthly_rent, l.deposit, l.start_date, l.end_date, l.status]);

/**
 * Adds the table's valid leases in one transaction, through the synced rows so that they
 * reach the replicas. A row equal to a lease already there, or to an earlier row, is skipped.
 */
export function importLeases(db: Db, tenantId: string, table: Table<Key>): ImportReport {
  const report: ImportReport = { inserted: 0, skipped: 0, total: table.total, errors: [...table.errors] };
  db.transaction(() => {
    const buildings = new Map((db.prepare("SELECT id, name FROM buildings WHERE tenant_id = ?").all(tenantId) as { id: string; name: string }[])
      .map((b) => [fold(b.name.trim()), b.id]));
    const known = new Set((db.prepare("SELECT * FROM leases WHERE tenant_id = ?").all(tenantId) as Lease[]).map(identity));
    const at = new Date().toISOString();
    for (const { line, values } of table.rows) {
      const lease = leaseOf(values, buildings);
      if (typeof lease === "string") {
        report.errors.push({ line, reason: lease });
        continue;
      }
      const key = identity(lease);
      if (known.has(key)) {
        report.skipped++;
        continue;
      }
      known.add(key);
      putRow(db, "leases", { id: uuid(), tenant_id: tenantId, ...lease, created_at: at, updated_at: at });
      report.inserted++;
    }
  })();
  report.errors.sort((a, b) => a.line - b.line);
  return report;
}
