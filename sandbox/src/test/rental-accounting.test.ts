import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, control, claire, type Json, type TestSandbox } from "./harness.js";
import { organisationId, seedOrganisation } from "../seed/organisation.js";
import { demoOrganisations, type OrgSeed } from "../seed/organisations.js";
import { putRow } from "../store/rows.js";
import { lastOpId } from "../store/oplog.js";

let t: TestSandbox;
const martin = organisationId(demoOrganisations[0]);

/** A small organisation of our own, with no lease, rent or item of its own yet. */
function fixtureOrganisation(key: string, phone = ""): { tenant: string; email: string } {
  const email = `gestion@${key}.test`;
  const org: OrgSeed = {
    key, name: `Gestion ${key}`, plan: "Essentiel", email: `contact@${key}.test`, phone, timezone: "Europe/Paris",
    limits: { users: 1, buildings: 1, storageGb: 1 }, buildings: [], users: [{ email, name: "Gestion Test", roles: ["admin"] }],
    items: 0, leases: 0, leaseMinAgeDays: 60, rentMonths: 11, contacts: 0,
  };
  seedOrganisation(t.db, org, { events: false, attachments: false });
  return { tenant: organisationId(org), email };
}

const at = "2025-01-01T00:00:00.000Z";

function lease(tenant: string, id: string, tenantName: string, unit: string, buildingId: string | null): void {
  putRow(t.db, "leases", {
    id, tenant_id: tenant, building_id: buildingId, unit_ref: unit, tenant_name: tenantName, monthly_rent: 100000, deposit: 100000,
    start_date: "2020-01-01", end_date: null, status: "ACTIVE", created_at: at, updated_at: at,
  });
}

function rent(tenant: string, id: string, leaseId: string, period: string, cents: number, paidAt: string | null, method: string | null = null): void {
  putRow(t.db, "rent_payments", {
    id, tenant_id: tenant, lease_id: leaseId, period, amount_cents: cents, paid_at: paidAt, method, created_at: at, updated_at: at,
  });
}

// The journal organisation: fixed dates in 2025, around the ends of March in Paris.
let journal: { tenant: string; token: string };
const weird = "lot/7 b?é%'"; // a lease id that must be encoded to travel in a path

before(async () => {
  t = await startTestSandbox();
  const j = fixtureOrganisation("journal", "01 23 45 67 89");
  journal = { tenant: j.tenant, token: await signIn(t.urls, j.email) };
  t.db.prepare(`INSERT INTO buildings (id, tenant_id, name, address, postal_code, city, country, lots_count, created_at, updated_at)
    VALUES ('fx-building', ?, 'Résidence des Lilas', '3 rue de la Paix', '75002', 'Paris', 'France', 12, ?, ?)`).run(j.tenant, at, at);
  lease(j.tenant, "fx-alice", "Alice Durand", "Apt 1", "fx-building");
  lease(j.tenant, "fx-bruno", "Bruno Martin", "Apt 2", "fx-building");
  lease(j.tenant, "fx-chloe", "Chloé Roux", "Apt 3", "fx-building");
  lease(j.tenant, weird, "Denis Weil", "Apt 4", "fx-building");
  rent(j.tenant, "fx-m1", "fx-chloe", "2025-02-05", 7, "2025-02-28T23:30:00Z", "VIREMENT"); // 1 March, 00:30 in Paris
  rent(j.tenant, "fx-m2", "fx-alice", "2025-03-05", 125050, "2025-03-04T09:00:00Z", "VIREMENT");
  rent(j.tenant, "fx-m3a", "fx-bruno", "2025-03-05", 10, "2025-03-10T08:00:00+01:00", "CHEQUE"); // same instant as fx-m3b
  rent(j.tenant, "fx-m3b", "fx-alice", "2025-02-05", 20, "2025-03-10T07:00:00Z", "ESPECES");
  rent(j.tenant, "fx-unpaid", "fx-chloe", "2025-03-05", 90000, null);
  rent(j.tenant, "fx-a1", "fx-bruno", "2025-04-05", 10, "2025-03-31T22:30:00Z"); // 1 April, 00:30 in Paris
  rent(j.tenant, "fx-a2", "fx-alice", "2025-04-05", 20, "2025-04-03T10:00:00Z", "PRELEVEMENT");
  rent(j.tenant, "fx-a3", "fx-chloe", "2025-04-05", 5, "2025-04-20T10:00:00Z", "");
  rent(j.tenant, "fx-weird", weird, "2025-03-05", 4200, "2025-03-06T10:00:00Z", "VIREMENT");
});
after(() => t.stop());

const api = (method: string, path: string, token: string | undefined, body?: unknown) => call(method, `${t.urls.api}${path}`, { token, body });
const quittance = (leaseId: string, body: unknown, token = journal.token) =>
  api("POST", `/api/v1/modules/rental/leases/${encodeURIComponent(leaseId)}/quittance`, token, body);
const journalOf = (month: string, token = journal.token) => api("GET", `/api/v1/modules/accounting/journal?month=${month}`, token);
const balanceOf = (token: string) => api("GET", "/api/v1/modules/accounting/balance", token);

test("a paid month gets a French rent receipt, the same each time but for its date of issue, and nothing is written", async () => {
  const ops = lastOpId(t.db);
  const first = await quittance("fx-alice", { month: "2025-03" });
  assert.equal(first.status, 200, first.text);
  assert.deepEqual(Object.keys(first.json).sort(), ["amount_eur", "period", "text"]);
  assert.equal(first.json.period, "mars 2025");
  assert.equal(first.json.amount_eur, 1250.5);
  const text: string = first.json.text;
  for (const part of [
    "QUITTANCE DE LOYER", "Gestion journal", "mandataire", "contact@journal.test", "01 23 45 67 89", "Alice Durand",
    "Apt 1\nRésidence des Lilas\n3 rue de la Paix\n75002 Paris\nFrance", "du 1er mars 2025 au 31 mars 2025",
    "1\u202f250,50\u00a0€", "mille deux cent cinquante euros et cinquante centimes", "Date du paiement : 4 mars 2025",
    "Mode de paiement : Virement", "annule tous les reçus", "Fait à Paris, le ",
  ]) assert.ok(text.includes(part), `missing ${JSON.stringify(part)} in:\n${text}`);
  const issued = new Intl.DateTimeFormat("fr-FR", { timeZone: "Europe/Paris", day: "numeric", month: "long", year: "numeric" }).format(new Date());
  assert.ok(text.includes(`Fait à Paris, le ${issued.replace(/^1 /, "1er ")}`), text);

  const again = await quittance("fx-alice", { month: "2025-03" });
  const withoutIssue = (s: string) => s.replace(/^Fait à .*$/m, "");
  assert.equal(withoutIssue(again.json.text), withoutIssue(text));
  assert.equal(lastOpId(t.db), ops, "a receipt changes no synced row");

  // Dates are taken in the organisation's zone: 22:30 UTC on 31 March is 1 April in Paris.
  const late = await quittance("fx-bruno", { month: "2025-04" });
  assert.ok(late.json.text.includes("Date du paiement : 1er avril 2025"), late.json.text);
  assert.ok(!late.json.text.includes("Mode de paiement"), "no method recorded, none written");
});

test("a receipt is refused for an unpaid or unknown month, a bad month or body, and another organisation's lease", async () => {
  const foreignLease = (t.db.prepare("SELECT lease_id, period FROM rent_payments WHERE tenant_id = ? AND paid_at IS NOT NULL LIMIT 1").get(martin)) as { lease_id: string; period: string };
  const badMonth = "Champ « month » invalide : mois au format AAAA-MM attendu";
  const cases: [string, unknown, number, string][] = [
    ["fx-chloe", { month: "2025-03" }, 409, "Le loyer de mars 2025 n’est pas encore encaissé : la quittance ne peut pas être émise"],
    ["fx-alice", { month: "2025-06" }, 404, "Aucun loyer de ce bail pour juin 2025"],
    [foreignLease.lease_id, { month: foreignLease.period.slice(0, 7) }, 404, "Bail introuvable"],
    ["no-such-lease", { month: "2025-03" }, 404, "Bail introuvable"],
    ["x' OR '1'='1", { month: "2025-03" }, 404, "Bail introuvable"],
    ["fx-alice", {}, 400, badMonth],
    ["fx-alice", { month: 202503 }, 400, badMonth],
    ["fx-alice", { month: "2025-3" }, 400, badMonth],
    ["fx-alice", { month: "2025-13" }, 400, badMonth],
    ["fx-alice", { month: "2025-03-01" }, 400, badMonth],
    ["fx-alice", "{not json", 400, "Corps de requête invalide : JSON mal formé"],
    ["fx-alice", ["2025-03"], 400, "Corps de requête invalide : un objet JSON est attendu"],
  ];
  for (const [leaseId, body, status, message] of cases) {
    const r = await quittance(leaseId, body);
    assert.deepEqual([r.status, r.json], [status, { message }], `${leaseId} ${JSON.stringify(body)}`);
  }
});

test("a lease id travels as one encoded path segment and is only ever data", async () => {
  const r = await quittance(weird, { month: "2025-03" });
  assert.equal(r.status, 200, r.text);
  assert.ok(r.json.text.includes("Denis Weil"));
  // Unencoded, the slash makes another path, which no route answers.
  const raw = await api("POST", "/api/v1/modules/rental/leases/lot/7/quittance", journal.token, { month: "2025-03" });
  assert.deepEqual([raw.status, raw.json], [404, { message: "Ressource introuvable" }]);
});

test("the journal lists a month's collected rents in the organisation's zone, oldest first, with exact totals", async () => {
  const march = await journalOf("2025-03");
  assert.equal(march.status, 200);
  assert.equal(march.json.month, "2025-03");
  assert.equal(march.json.total, 1292.87);
  assert.deepEqual(march.json.entries, [
    { id: "fx-m1", label: "Chloé Roux", reference: "Apt 3", paid_at: "2025-03-01", method: "Virement", amount: 0.07 },
    { id: "fx-m2", label: "Alice Durand", reference: "Apt 1", paid_at: "2025-03-04", method: "Virement", amount: 1250.5 },
    { id: "fx-weird", label: "Denis Weil", reference: "Apt 4", paid_at: "2025-03-06", method: "Virement", amount: 42 },
    { id: "fx-m3a", label: "Bruno Martin", reference: "Apt 2", paid_at: "2025-03-10", method: "Chèque", amount: 0.1 },
    { id: "fx-m3b", label: "Alice Durand", reference: "Apt 1", paid_at: "2025-03-10", method: "Espèces", amount: 0.2 },
  ]);
  const april = (await journalOf("2025-04")).json;
  assert.equal(april.total, 0.35, "summed in cents, divided once");
  assert.deepEqual(april.entries.map((e: Json) => [e.id, e.paid_at, e.method]), [
    ["fx-a1", "2025-04-01", ""], ["fx-a2", "2025-04-03", "Prélèvement"], ["fx-a3", "2025-04-20", ""],
  ]);
  assert.deepEqual((await journalOf("2025-02")).json, { month: "2025-02", total: 0, entries: [] });

  for (const [query, message] of [
    ["", "Paramètre « month » manquant"], ["month=", "Paramètre « month » manquant"],
    ["month=2025-3", "Paramètre « month » invalide : mois au format AAAA-MM attendu"],
    ["month=2025-00", "Paramètre « month » invalide : mois au format AAAA-MM attendu"],
    ["month=mars", "Paramètre « month » invalide : mois au format AAAA-MM attendu"],
  ]) {
    const r = await api("GET", `/api/v1/modules/accounting/journal?${query}`, journal.token);
    assert.deepEqual([r.status, r.json], [400, { message }], query);
  }
});

/** "YYYY-MM" of the month `back` months before the current one in Paris. */
function parisMonth(back: number): string {
  const [year, month] = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Paris", year: "numeric", month: "2-digit" }).format(new Date()).split("-").map(Number);
  const index = year * 12 + month - 1 - back;
  return `${Math.floor(index / 12)}-${String((index % 12) + 1).padStart(2, "0")}`;
}

test("the balance gives the twelve months up to the current one, oldest first, and follows payments at once", async () => {
  const b = fixtureOrganisation("balance");
  const token = await signIn(t.urls, b.email);
  lease(b.tenant, "fb-lease", "Émile Blanc", "Apt 9", null);
  const period = (back: number) => `${parisMonth(back)}-05`;
  rent(b.tenant, "fb-now-paid", "fb-lease", period(0), 50000, new Date().toISOString(), "VIREMENT");
  rent(b.tenant, "fb-now-due", "fb-lease", period(0), 100000, null);
  rent(b.tenant, "fb-old-1", "fb-lease", period(11), 10, "2020-01-01T10:00:00Z");
  rent(b.tenant, "fb-old-2", "fb-lease", period(11), 20, "2020-01-01T10:00:00Z");
  rent(b.tenant, "fb-old-3", "fb-lease", period(11), 5, "");
  rent(b.tenant, "fb-too-old", "fb-lease", period(12), 700, null);

  const months = (await balanceOf(token)).json.months;
  assert.deepEqual(months.map((m: Json) => m.month), Array.from({ length: 12 }, (_, i) => parisMonth(11 - i)));
  assert.deepEqual(months[0], { month: parisMonth(11), expected: 0.35, collected: 0.3, outstanding: 0.05 });
  assert.deepEqual(months[11], { month: parisMonth(0), expected: 1500, collected: 500, outstanding: 1000 });
  // Martin's rents fill these months; none of them is counted here.
  for (const m of months.slice(1, 11)) assert.deepEqual([m.expected, m.collected, m.outstanding], [0, 0, 0], m.month);
  assert.ok((await journalOf(parisMonth(1), await signIn(t.urls, claire))).json.entries.length > 0);
  assert.deepEqual((await journalOf(parisMonth(1), token)).json.entries, []);

  // A payment recorded by the service's own processing shows in the receipt, the journal and the balance at once.
  assert.equal((await quittance("fb-lease", { month: parisMonth(0) }, token)).status, 200, "the paid rent of the month");
  await control(t.urls, "DELETE", "/rows/rent_payments/fb-now-paid");
  assert.equal((await quittance("fb-lease", { month: parisMonth(0) }, token)).status, 409, "only the unpaid one is left");
  const paidAt = new Date().toISOString();
  const put = await control(t.urls, "PUT", "/rows/rent_payments", { id: "fb-now-due", tenant_id: b.tenant, paid_at: paidAt, method: "CHEQUE" });
  assert.equal(put.status, 200);
  assert.equal((await quittance("fb-lease", { month: parisMonth(0) }, token)).status, 200);
  const entries = (await journalOf(parisMonth(0), token)).json.entries;
  assert.deepEqual(entries.map((e: Json) => [e.id, e.method, e.amount]), [["fb-now-due", "Chèque", 1000]]);
  assert.deepEqual((await balanceOf(token)).json.months[11], { month: parisMonth(0), expected: 1000, collected: 1000, outstanding: 0 });
});

test("accounting and receipts see only the caller's organisation and need a session", async () => {
  const claireToken = await signIn(t.urls, claire);
  const foreign = (await journalOf("2025-03", claireToken)).json;
  assert.deepEqual(foreign, { month: "2025-03", total: 0, entries: [] }, "the journal organisation's March is not Martin's");
  assert.equal((await quittance("fx-alice", { month: "2025-03" }, claireToken)).status, 404);

  for (const [method, path, body] of [
    ["GET", "/api/v1/modules/accounting/journal?month=2025-03", undefined],
    ["GET", "/api/v1/modules/accounting/balance", undefined],
    ["POST", "/api/v1/modules/rental/leases/fx-alice/quittance", { month: "2025-03" }],
  ] as const) {
    const r = await api(method, path, undefined, body);
    assert.equal(r.status, 401, path);
    assert.equal(typeof r.json.message, "string");
  }
});
