import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import Database from "better-sqlite3";
import { openDatabase } from "../db/open.js";
import { startTestSandbox, signIn, call, claire, marc, type TestSandbox } from "./harness.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";
import { insertContact } from "../store/contacts.js";

let t: TestSandbox;
let token: string;
const martin = organisationId(demoOrganisations[0]);
const horizon = organisationId(demoOrganisations[1]);

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

const api = (method: string, path: string, body?: unknown, as = token) => call(method, `${t.urls.api}${path}`, { token: as, body });
const search = async (q: string) => (await api("GET", `/api/v1/contacts?q=${encodeURIComponent(q)}`)).json as { id: string; display_name: string }[];

test("each demo organisation has a directory of its own, sorted by name whatever the case and accents", async () => {
  const all = (await api("GET", "/api/v1/contacts")).json as { display_name: string; metadata: unknown }[];
  assert.ok(all.length >= 200, `${all.length} contacts`);
  const key = (s: string) => s.normalize("NFKD").replace(/\p{M}+/gu, "").toLowerCase().replace(/œ/g, "oe");
  const names = all.map((c) => key(c.display_name));
  assert.deepEqual(names, [...names].sort());
  assert.ok(all.every((c) => typeof c.metadata === "object" && c.metadata !== null));
  const theirs = (await api("GET", "/api/v1/contacts", undefined, await signIn(t.urls, marc))).json as unknown[];
  assert.ok(theirs.length >= 200);
});

test("a search finds name, e-mail, phone and company, with or without accents, in any case", async () => {
  const id = insertContact(t.db, martin, {
    display_name: "Hélène Œuvrard-Crémieux", email: "H.Oeuvrard@Exemple.test", phone: "+33 4 78 99 12 34", company: "Zingueries Bérard_100%",
  });
  insertContact(t.db, martin, { display_name: "Zingueries Berardx100 pourcent" });
  const cases: [string, boolean][] = [
    ["hélène", true], ["HELENE", true], ["oeuvrard-cremieux", true], ["ŒUVRARD", true], ["h.oeuvrard@exemple", true],
    ["78 99 12", true], ["4.78.99.12.34", true], ["+33478", true], ["ZINGUERIES BÉRARD", true], ["berard_100%", true],
    ["berard%1", false], ["berard_x", false], ["hélène zingueries", false], ["9912 34x", false],
  ];
  for (const [q, found] of cases) {
    assert.equal((await search(q)).some((c) => c.id === id), found, `q=${JSON.stringify(q)}`);
  }
  // % and _ are plain characters: the other contact matches neither pattern.
  assert.deepEqual((await search("berard_100%")).map((c) => c.id), [id]);
});

test("a search of horizon's name does not reach martin's contacts, and a query is bounded", async () => {
  const id = insertContact(t.db, horizon, { display_name: "Anatole Unique-Horizon" });
  assert.deepEqual(await search("unique-horizon"), []);
  assert.equal((await search("")).length, (await api("GET", "/api/v1/contacts")).json.length);
  const long = await api("GET", `/api/v1/contacts?q=${"a".repeat(201)}`);
  assert.equal(long.status, 400);
  assert.match(long.json.message, /Recherche trop longue/);
  for (const [method, body] of [["PUT", { display_name: "Volé" }], ["DELETE", undefined]] as const) {
    const r = await api(method, `/api/v1/contacts/${id}`, body);
    assert.equal(r.status, 404, method);
    assert.equal(r.json.message, "Contact introuvable");
  }
  const row = t.db.prepare("SELECT display_name FROM contacts WHERE id = ?").get(id) as { display_name: string };
  assert.equal(row.display_name, "Anatole Unique-Horizon");
});

test("create, update and delete keep metadata as sent and refuse a blank name", async () => {
  const metadata = { source: "crm", tags: ["vip", "é"], nested: { n: 1.5, ok: true, none: null } };
  const created = await api("POST", "/api/v1/contacts", { display_name: "  Inès Haddad ", email: "", phone: "06 11 22 33 44", company: "", notes: "ligne 1\nligne 2", metadata });
  assert.equal(created.status, 201);
  const id = created.json.id;
  assert.equal(created.json.display_name, "  Inès Haddad ");
  assert.deepEqual(created.json.metadata, metadata);
  assert.ok((await search("ines haddad")).some((c) => c.id === id));

  const updated = await api("PUT", `/api/v1/contacts/${id}`, { display_name: "Inès Haddad-Roche", email: "ines@exemple.test", phone: "", company: "Roche SAS", notes: "", metadata });
  assert.equal(updated.status, 200);
  const listed = (await search("roche sas")).find((c) => c.id === id) as Record<string, unknown> | undefined;
  assert.deepEqual(listed, { id, display_name: "Inès Haddad-Roche", email: "ines@exemple.test", phone: "", company: "Roche SAS", notes: "", metadata });
  assert.equal((await search("0611")).some((c) => c.id === id), false, "the old phone is no longer searched");

  const refused: [unknown, number, RegExp][] = [
    [{ display_name: "   " }, 400, /Le nom du contact est obligatoire/],
    [{ display_name: "" }, 400, /Le nom du contact est obligatoire/],
    [{ email: "x@y.test" }, 400, /Le nom du contact est obligatoire/],
    [{ display_name: 12 }, 400, /^Champ « Nom » invalide/],
    [{ display_name: "A", phone: "0".repeat(41) }, 400, /^Champ « Téléphone » trop long \(40 caractères au plus\)$/],
    [{ display_name: "A", metadata: [1] }, 400, /metadata/],
    [{ display_name: "A", metadata: "{}" }, 400, /metadata/],
    [{ display_name: "A", notes: "n".repeat(10_001) }, 400, /^Champ « Notes » trop long/],
    [{ display_name: "A", metadata: { big: "x".repeat(70_000) } }, 413, /trop volumineux/],
    ["[]", 400, /objet JSON/],
  ];
  for (const [body, status, message] of refused) {
    const r = await api("POST", "/api/v1/contacts", body);
    assert.equal(r.status, status, JSON.stringify(body).slice(0, 60));
    assert.match(r.json.message, message);
  }
  const blankEdit = await api("PUT", `/api/v1/contacts/${id}`, { display_name: " \t" });
  assert.equal(blankEdit.status, 400);

  assert.equal((await api("DELETE", `/api/v1/contacts/${id}`)).status, 204);
  assert.equal((await api("DELETE", `/api/v1/contacts/${id}`)).status, 404);
  assert.equal((await search("haddad-roche")).length, 0);
});

test("contacts need a session", async () => {
  for (const [method, path] of [["GET", "/api/v1/contacts"], ["POST", "/api/v1/contacts"], ["DELETE", "/api/v1/contacts/x"]]) {
    const r = await call(method, `${t.urls.api}${path}`, { body: method === "POST" ? { display_name: "A" } : undefined });
    assert.equal(r.status, 401, path);
  }
});

test("a state folder from before contacts kept their listed form lists its contacts after the upgrade", async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), "tavrin-contacts-upgrade-"));
  try {
    const file = path.join(dir, "sandbox.db");
    const old = new Database(file);
    old.exec(`CREATE TABLE contacts (id TEXT PRIMARY KEY, tenant_id TEXT NOT NULL, display_name TEXT NOT NULL, email TEXT NOT NULL DEFAULT '',
      phone TEXT NOT NULL DEFAULT '', company TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', metadata TEXT NOT NULL DEFAULT '{}',
      search_text TEXT NOT NULL DEFAULT '', created_at TEXT NOT NULL, updated_at TEXT NOT NULL)`);
    old.prepare(`INSERT INTO contacts VALUES ('c1', 't1', 'Zoé "Z" Noël', 'z@n.test', '', '', 'a\nb', '{"k":[1]}', 'zoe', 'x', 'x')`).run();
    old.close();
    const db = openDatabase(file);
    try {
      const listed = (db.prepare("SELECT listed FROM contacts").pluck().get() as string);
      assert.deepEqual(JSON.parse(listed), { id: "c1", display_name: 'Zoé "Z" Noël', email: "z@n.test", phone: "", company: "", notes: "a\nb", metadata: { k: [1] } });
      insertContact(db, "t1", { display_name: "Après" });
      db.prepare("UPDATE contacts SET company = 'Noël SA' WHERE id = 'c1'").run();
      const forms = db.prepare("SELECT listed FROM contacts ORDER BY rowid").pluck().all() as string[];
      assert.deepEqual(forms.map((f) => (JSON.parse(f) as { company: string; display_name: string })).map((c) => [c.display_name, c.company]),
        [['Zoé "Z" Noël', "Noël SA"], ["Après", ""]]);
    } finally {
      db.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
