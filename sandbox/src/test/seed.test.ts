import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { openDatabase, type Db } from "../db/open.js";
import { seedDemo } from "../seed/demo.js";
import { organisationId, seedOrganisation } from "../seed/organisation.js";
import { demoOrganisations, largeOrganisation } from "../seed/organisations.js";

let dir: string;
let db: Db;
const now = Date.now();
const day = 86400000;

before(() => {
  dir = mkdtempSync(path.join(os.tmpdir(), "tavrin-seed-test-"));
  db = openDatabase(path.join(dir, "sandbox.db"));
  seedDemo(db);
  seedOrganisation(db, largeOrganisation(0, 83), { events: false, attachments: false });
});
after(() => {
  db.close();
  rmSync(dir, { recursive: true, force: true });
});

const utcMonth = (back: number) => new Date(Date.UTC(new Date(now).getUTCFullYear(), new Date(now).getUTCMonth() - back, 1)).toISOString().slice(0, 7);
const count = (sql: string, ...params: unknown[]) => (db.prepare(sql).get(...params) as { n: number }).n;

test("every demo organisation has a lease in each state, paid and unpaid months, and a month with no rent", () => {
  const soon = new Date(now + 60 * day).toISOString().slice(0, 10), today = new Date(now).toISOString().slice(0, 10);
  for (const org of demoOrganisations) {
    const tenant = organisationId(org);
    const states = {
      ending: count("SELECT count(*) AS n FROM leases WHERE tenant_id = ? AND status = 'ACTIVE' AND end_date > ? AND end_date <= ?", tenant, today, soon),
      ended: count("SELECT count(*) AS n FROM leases WHERE tenant_id = ? AND status = 'ACTIVE' AND end_date < ?", tenant, today),
      terminated: count("SELECT count(*) AS n FROM leases WHERE tenant_id = ? AND status = 'TERMINATED'", tenant),
      open: count("SELECT count(*) AS n FROM leases WHERE tenant_id = ? AND end_date IS NULL", tenant),
    };
    for (const [state, n] of Object.entries(states)) assert.ok(n >= 1, `${org.key}: a lease ${state}`);
    const rents = (month: string, paid: boolean) =>
      count(`SELECT count(*) AS n FROM rent_payments WHERE tenant_id = ? AND period LIKE ? AND paid_at IS ${paid ? "NOT " : ""}NULL`, tenant, `${month}%`);
    assert.ok(rents(utcMonth(1), false) >= 1 && rents(utcMonth(2), true) >= 1, `${org.key}: paid and unpaid months`);
    assert.ok(rents(utcMonth(10), true) >= 1, `${org.key}: rents ten months back`);
    assert.equal(rents(utcMonth(11), true) + rents(utcMonth(11), false), 0, `${org.key}: nothing eleven months back`);
  }
});

test("seeded leases and rents are consistent: buildings exist, dates in order, rents within the lease, nothing paid in the future", () => {
  const orphans = count(`SELECT count(*) AS n FROM leases l LEFT JOIN buildings b ON b.id = l.building_id AND b.tenant_id = l.tenant_id WHERE b.id IS NULL`);
  assert.equal(orphans, 0, "every lease's building is a building of its organisation");
  assert.equal(count("SELECT count(*) AS n FROM leases WHERE end_date IS NOT NULL AND end_date <= start_date"), 0, "no lease ends before it starts");
  const outside = count(`SELECT count(*) AS n FROM rent_payments p JOIN leases l ON l.id = p.lease_id
    WHERE substr(p.period, 1, 7) < substr(l.start_date, 1, 7) OR substr(p.period, 1, 7) > substr(l.end_date, 1, 7)`);
  assert.equal(outside, 0, "no rent before a lease's first month or after its last");
  assert.equal(count("SELECT count(*) AS n FROM rent_payments WHERE paid_at > ?", new Date(now).toISOString()), 0);
  const cities = db.prepare("SELECT DISTINCT tenant_id, city FROM buildings ORDER BY city").all() as { tenant_id: string; city: string }[];
  assert.deepEqual(cities.map((c) => c.city), ["Bordeaux", "Lyon", "Paris"]);
});

test("the large organisation has exactly the leases asked for over its 40 buildings, each with twelve months of rents while it runs", () => {
  const tenant = organisationId(largeOrganisation(0));
  assert.equal(count("SELECT count(*) AS n FROM leases WHERE tenant_id = ?", tenant), 83);
  const shares = db.prepare("SELECT count(*) AS n FROM leases WHERE tenant_id = ? GROUP BY building_id").all(tenant) as { n: number }[];
  assert.equal(shares.length, 40);
  assert.deepEqual([Math.min(...shares.map((s) => s.n)), Math.max(...shares.map((s) => s.n))], [2, 3]);
  const notEnded = count(`SELECT count(*) AS n FROM leases WHERE tenant_id = ? AND (end_date IS NULL OR end_date >= ?)`, tenant, `${utcMonth(0)}-31`);
  const fullYears = count(`SELECT count(*) AS n FROM (SELECT lease_id FROM rent_payments WHERE tenant_id = ? GROUP BY lease_id HAVING count(*) = 12)`, tenant);
  assert.ok(fullYears >= notEnded, `${fullYears} leases with twelve rents, ${notEnded} running`);
});
