import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, claire, marc, type TestSandbox } from "./harness.js";

let t: TestSandbox;
let token: string;
let theirs: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, marc);
  theirs = await signIn(t.urls, claire);
});
after(() => t.stop());

const buildings = "/api/v1/modules/syndic/buildings";
const api = (method: string, path: string, body?: unknown, as = token) => call(method, `${t.urls.api}${path}`, { token: as, body });

interface Building { id: string; name: string; address: string; postal_code: string; city: string; country: string; lots_count: number }
interface Meeting { id: string; type: string; building: string; date: string; quorum: number | null; status: string }

test("each organisation lists its own buildings by name, and its meetings under the other prefix", async () => {
  const mine = (await api("GET", buildings)).json as Building[];
  assert.deepEqual(mine.map((b) => b.name), [
    "Résidence Le Grand Large", "Résidence Les Chartrons", "Résidence Les Jardins de Caudéran", "Résidence Villa Océane",
  ]);
  assert.deepEqual(Object.keys(mine[0]).sort(), ["address", "city", "country", "id", "lots_count", "name", "postal_code"]);
  assert.ok(mine.every((b) => Number.isInteger(b.lots_count) && b.lots_count > 0));
  const other = (await api("GET", buildings, undefined, theirs)).json as Building[];
  assert.equal(other.length, 5);
  assert.ok(other.every((b) => !mine.some((m) => m.id === b.id)));

  const meetings = (await api("GET", "/api/v1/syndic/ags")).json as Meeting[];
  assert.deepEqual(new Set(meetings.map((m) => m.type)), new Set(["ordinary", "extraordinary"]));
  assert.ok(meetings.some((m) => m.quorum === 0), "a meeting on second call, quorum 0");
  assert.ok(meetings.some((m) => m.quorum === null), "a meeting not held yet");
  assert.ok(meetings.some((m) => m.building === ""), "a meeting tied to no building");
  assert.ok(new Set(meetings.map((m) => m.status)).size >= 3);
  assert.ok(meetings.every((m) => /^\d{4}-\d{2}-\d{2}$/.test(m.date)));
  assert.deepEqual(meetings.map((m) => m.date), meetings.map((m) => m.date).sort().reverse());
  const names = new Set(mine.map((b) => b.name));
  assert.ok(meetings.every((m) => m.building === "" || names.has(m.building)));
  assert.equal((await api("GET", "/api/v1/modules/syndic/ags")).status, 404);
});

test("create, update and delete: a new building is FR by default, an update keeps what it does not send", async () => {
  const created = await api("POST", buildings, { name: "  Résidence Essai ", address: "", city: "Pessac", postal_code: "", lots_count: 0 });
  assert.equal(created.status, 201);
  const id = created.json.id as string;
  assert.deepEqual(created.json, { id, name: "  Résidence Essai ", address: "", postal_code: "", city: "Pessac", country: "FR", lots_count: 0 });

  const belgian = await api("PUT", `${buildings}/${id}`, { name: "Résidence Essai", address: "1 rue Neuve", city: "Bruxelles", postal_code: "1000", country: "BE", lots_count: 14 });
  assert.equal(belgian.status, 200);
  const renamed = await api("PUT", `${buildings}/${id}`, { name: "Résidence Essai II" });
  assert.deepEqual(renamed.json, { id, name: "Résidence Essai II", address: "1 rue Neuve", postal_code: "1000", city: "Bruxelles", country: "BE", lots_count: 14 });
  assert.ok(((await api("GET", buildings)).json as Building[]).some((b) => b.id === id && b.country === "BE"));

  assert.equal((await api("DELETE", `${buildings}/${id}`)).status, 204);
  assert.ok(!((await api("GET", buildings)).json as Building[]).some((b) => b.id === id));
  const again = await api("DELETE", `${buildings}/${id}`);
  assert.equal(again.status, 404);
  assert.equal(again.json.message, "Résidence introuvable");
});

test("invalid bodies are refused with a French message and change nothing", async () => {
  const [target] = (await api("GET", buildings)).json as Building[];
  const cases: [unknown, RegExp][] = [
    [{ name: "   ", lots_count: 3 }, /nom de la résidence est obligatoire/],
    [{ name: 12 }, /Champ « name » invalide/],
    [{ name: "A", city: null }, /Champ « city » invalide/],
    [{ name: "A", lots_count: -1 }, /Champ « lots_count » invalide/],
    [{ name: "A", lots_count: 1.5 }, /Champ « lots_count » invalide/],
    [{ name: "A", lots_count: "3" }, /Champ « lots_count » invalide/],
    [{ name: "A", lots_count: null }, /Champ « lots_count » invalide/],
    [{ name: "A".repeat(201) }, /Champ « name » trop long/],
    [[{ name: "A" }], /un objet JSON est attendu/],
    ["{", /JSON mal formé/],
  ];
  for (const [body, message] of cases) {
    for (const [method, path] of [["POST", buildings], ["PUT", `${buildings}/${target.id}`]]) {
      const r = await api(method, path, body);
      assert.equal(r.status, 400, `${method} ${JSON.stringify(body)}`);
      assert.match(r.json.message, message);
    }
  }
  assert.equal((await api("POST", buildings, {})).json.message, "Le nom de la résidence est obligatoire");
  const after = (await api("GET", buildings)).json as Building[];
  assert.equal(after.length, 4);
  assert.deepEqual(after[0], target);
});

test("another organisation's building answers as an unknown one, and is left as it was", async () => {
  const [target] = (await api("GET", buildings, undefined, theirs)).json as Building[];
  const unknown = "00000000-0000-4000-8000-000000000000";
  for (const [method, body] of [["PUT", { name: "Volée" }], ["DELETE", undefined]] as const) {
    const foreign = await api(method, `${buildings}/${target.id}`, body);
    const missing = await api(method, `${buildings}/${unknown}`, body);
    assert.equal(foreign.status, 404, method);
    assert.equal(foreign.text, missing.text, method);
  }
  assert.deepEqual(((await api("GET", buildings, undefined, theirs)).json as Building[])[0], target);
  assert.equal((await call("GET", `${t.urls.api}${buildings}`)).status, 401);
  assert.equal((await call("GET", `${t.urls.api}/api/v1/syndic/ags`)).status, 401);
});

test("a building that leases or meetings still use cannot be deleted", async () => {
  const mine = (await api("GET", buildings)).json as Building[];
  const used = await api("DELETE", `${buildings}/${mine[0].id}`);
  assert.equal(used.status, 409);
  // Counts agreed in French: "1 bail", "5 baux", "1 assemblée générale", "2 assemblées générales".
  assert.match(used.json.message, /^Résidence encore rattachée à (1 bail|\d+ baux) et (1 assemblée générale|\d+ assemblées générales) : suppression impossible$/);

  const id = (await api("POST", buildings, { name: "Résidence sans bail", lots_count: 4 })).json.id as string;
  t.db.prepare(`INSERT INTO general_meetings (id, tenant_id, building_id, type, date, quorum, status, created_at)
    SELECT 'fx-meeting', tenant_id, id, 'ordinary', '2030-01-01', NULL, 'Planifiée', '2026-01-01' FROM buildings WHERE id = ?`).run(id);
  const meeting = await api("DELETE", `${buildings}/${id}`);
  assert.equal(meeting.status, 409);
  assert.equal(meeting.json.message, "Résidence encore rattachée à 1 assemblée générale : suppression impossible");
  assert.equal(((await api("GET", buildings)).json as Building[]).length, 5);
  t.db.prepare("DELETE FROM general_meetings WHERE id = 'fx-meeting'").run();
  assert.equal((await api("DELETE", `${buildings}/${id}`)).status, 204);
});
