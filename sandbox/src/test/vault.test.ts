import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { startTestSandbox, signIn, call, claire, marc, type TestSandbox } from "./harness.js";

let t: TestSandbox;
let token: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

const api = (method: string, p: string, body?: unknown, as = token) => call(method, `${t.urls.api}${p}`, { token: as, body });
const secretPath = (name: string) => `/api/v1/vault/secrets/${encodeURIComponent(name)}`;
interface Listed { name: string; logical_name: string; category: string; description: string; folder: string }
const list = async (as = token) => ((await api("GET", "/api/v1/vault/secrets", undefined, as)).json as { secrets: Listed[] }).secrets;

test("each organisation lists its own entries, metadata only, of several categories", async () => {
  const mine = await list();
  const theirs = await list(await signIn(t.urls, marc));
  assert.ok(mine.length >= 4 && theirs.length >= 4);
  assert.ok(new Set(mine.map((e) => e.category)).size >= 3);
  assert.ok(mine.some((e) => e.category === ""), "an entry without category");
  for (const e of mine) assert.deepEqual(Object.keys(e).sort(), ["category", "description", "folder", "logical_name", "name"]);
  assert.equal(mine.filter((e) => theirs.some((o) => o.name === e.name || o.logical_name === e.logical_name)).length, 0);
  // Another organisation's entry answers like a missing one.
  assert.equal((await api("GET", secretPath(theirs[0].logical_name))).status, 404);
  assert.equal((await api("DELETE", secretPath(theirs[0].name))).status, 404);
});

test("creates, reads by logical name and deletes by storage name; the secret is sealed at rest", async () => {
  const password = `pw-${Date.now()}-Épreuve/%`;
  const created = await api("POST", "/api/v1/vault/secrets", {
    name: " Compte test / n°1 ", category: "Test", url: "https://exemple.test/?a=1&b=2", username: "moi", password, description: "d", folder: "",
  });
  assert.equal(created.status, 201);
  const entry = (await list()).find((e) => e.logical_name === " Compte test / n°1 ")!;
  assert.ok(entry && entry.name !== entry.logical_name);
  const read = await api("GET", secretPath(entry.logical_name));
  assert.equal(read.status, 200);
  assert.deepEqual(read.json, { url: "https://exemple.test/?a=1&b=2", username: "moi", password });

  // Neither the database file nor its journal holds the password in clear.
  t.db.pragma("wal_checkpoint(TRUNCATE)");
  const dbFile = path.join(t.state, "data", "sandbox.db");
  assert.ok(!readFileSync(dbFile).includes(Buffer.from(password)));
  const key = path.join(t.state, "data", "vault.key");
  assert.equal(statSync(key).size, 32);
  assert.equal(statSync(key).mode & 0o077, 0, "the key file is the sandbox user's alone");

  // A sealed value moved onto another entry does not open there.
  const other = (await list()).find((e) => e.name !== entry.name)!;
  t.db.prepare("UPDATE vault_secrets SET sealed = (SELECT sealed FROM vault_secrets WHERE name = ?) WHERE name = ?").run(entry.name, other.name);
  const moved = await api("GET", secretPath(other.logical_name));
  assert.equal(moved.status, 500);
  assert.equal(moved.json.message, "Ce secret ne peut pas être déchiffré");
  t.db.prepare("DELETE FROM vault_secrets WHERE name = ?").run(other.name);

  assert.equal((await api("DELETE", secretPath(entry.logical_name))).status, 404, "deleting goes by storage name");
  assert.equal((await api("DELETE", secretPath(entry.name))).status, 204);
  assert.equal((await api("GET", secretPath(entry.logical_name))).status, 404);
});

test("refuses a blank, duplicate, dot or malformed new entry with a French message", async () => {
  const existing = (await list())[0].logical_name;
  const cases: [unknown, number, string][] = [
    [{ name: "   ", password: "x" }, 400, "Le nom de l’identifiant est obligatoire"],
    [{ password: "x" }, 400, "Le nom de l’identifiant est obligatoire"],
    [{ name: ` ${existing.toUpperCase()} ` }, 409, "Un identifiant porte déjà ce nom"],
    [{ name: ".." }, 400, "Ce nom ne peut pas désigner un identifiant"],
    [{ name: "a", password: 12 }, 400, "Champ « password » invalide : un texte est attendu"],
    [{ name: "a", url: "x".repeat(2049) }, 400, "Champ « url » trop long (2048 caractères au plus)"],
    [[1], 400, "Corps de requête invalide : un objet JSON est attendu"],
  ];
  const before = (await list()).length;
  for (const [body, status, message] of cases) {
    const answer = await api("POST", "/api/v1/vault/secrets", body);
    assert.deepEqual([answer.status, answer.json?.message], [status, message], JSON.stringify(body));
  }
  assert.equal((await list()).length, before);
});

test("a user whose roles do not open the vault is refused every call, in French", async () => {
  const sophie = await signIn(t.urls, "sophie.bernard@martin-immobilier.test");
  const anEntry = (await list())[0];
  const refusal = "Accès au coffre-fort refusé : votre rôle ne le permet pas";
  for (const [method, p, body] of [
    ["GET", "/api/v1/vault/secrets", undefined],
    ["GET", secretPath(anEntry.logical_name), undefined],
    ["POST", "/api/v1/vault/secrets", { name: "Sophie" }],
    ["DELETE", secretPath(anEntry.name), undefined],
  ] as const) {
    const answer = await api(method, p, body, sophie);
    assert.deepEqual([answer.status, answer.json?.message], [403, refusal], `${method} ${p}`);
  }
  assert.ok((await list()).some((e) => e.name === anEntry.name));
});
