import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, claire, marc, type Json, type TestSandbox } from "./harness.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";
import { maxFileBytes } from "../upload/form.js";

let t: TestSandbox;
let token: string;
const martin = organisationId(demoOrganisations[0]);

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

async function upload(path: string, fields: [string, string | Blob, string?][], as = token) {
  const form = new FormData();
  for (const [name, value, filename] of fields) {
    if (typeof value === "string") form.append(name, value);
    else form.append(name, value, filename);
  }
  const res = await fetch(`${t.urls.api}${path}`, { method: "POST", headers: { authorization: `Bearer ${as}` }, body: form });
  return { status: res.status, json: await res.json() as Json };
}
const csv = (kind: string, text: string | Buffer, as = token) =>
  upload("/api/v1/import/csv", [["kind", kind], ["file", new Blob([typeof text === "string" ? text : new Uint8Array(text)], { type: "text/csv" }), `${kind}.csv`]], as);

test("contacts CSV: good rows added, bad rows answered by line, exact duplicates skipped", async () => {
  const text = "\ufeffNom;E-mail;Téléphone;Société;Notes\r\n"
    + "Élodie Marchand;elodie@exemple.fr;06 11 22 33 44;\"Marchand; fils\";\"deux\r\nlignes\"\r\n"
    + ";sans-nom@exemple.fr;;;\r\n"
    + "Paul Roux;pas-un-mail;;;\r\n"
    + "Élodie Marchand;elodie@exemple.fr;06 11 22 33 44;\"Marchand; fils\";\"deux\r\nlignes\"\r\n"
    + "Ana Silva;;+33 6 99 88 77 66;;\r\n"
    + "trop;de;colonnes;ici;;x\r\n";
  const first = await csv("contacts", text);
  assert.equal(first.status, 200);
  assert.deepEqual(first.json, {
    inserted: 2, skipped: 1, total: 6,
    errors: [{ line: 4, reason: "Nom manquant" }, { line: 5, reason: "E-mail invalide : pas-un-mail" }, { line: 9, reason: "Nombre de colonnes incorrect : 6 au lieu de 5" }],
  });
  const stored = t.db.prepare("SELECT * FROM contacts WHERE tenant_id = ? AND display_name = 'Élodie Marchand'").all(martin) as Record<string, string>[];
  assert.equal(stored.length, 1);
  assert.equal(stored[0].company, "Marchand; fils");
  assert.equal(stored[0].notes, "deux\r\nlignes");
  assert.equal(stored[0].search_text, "elodie marchand\u001felodie@exemple.fr\u001f0611223344\u001fmarchand; fils");
  // The same file again: everything already there.
  const again = await csv("contacts", text);
  assert.deepEqual([again.json.inserted, again.json.skipped], [0, 3]);
  // Another organisation's directory is its own.
  const other = await csv("contacts", "name,email\nÉlodie Marchand,elodie@exemple.fr\n", await signIn(t.urls, marc));
  assert.deepEqual([other.json.inserted, other.json.skipped], [1, 0]);
});

test("leases CSV: rows become synced leases of known buildings, with French reasons for the others", async () => {
  const building = t.db.prepare("SELECT name FROM buildings WHERE tenant_id = ? ORDER BY name LIMIT 1").get(martin) as { name: string };
  const ops = (t.db.prepare("SELECT COUNT(*) AS n FROM oplog WHERE object_type = 'leases'").get() as { n: number }).n;
  const lines = [
    "immeuble,lot,locataire,loyer,dépôt,début,fin,statut",
    `${building.name.toUpperCase()},Apt 901,Jeanne Test,"1 250,50",2501,01/03/2025,,`,
    `${building.name},Apt 902,Marc Test,abc,,2025-03-01,,`,
    `${building.name},Apt 903,Luc Test,900,,31/02/2025,,`,
    `Nulle Part,Apt 904,Léa Test,900,,2025-03-01,,`,
    `${building.name},Apt 905,Léo Test,900,,2025-03-01,2025-01-01,`,
    `${building.name},Apt 906,Ève Test,900,,2025-03-01,,peut-être`,
  ];
  const r = await csv("leases", lines.join("\n") + "\n");
  assert.deepEqual(r.json, {
    inserted: 1, skipped: 0, total: 6,
    errors: [
      { line: 3, reason: "Loyer invalide : abc" }, { line: 4, reason: "Date de début invalide : 31/02/2025" },
      { line: 5, reason: "Immeuble inconnu : Nulle Part" }, { line: 6, reason: "Date de fin avant le début : 2025-01-01" },
      { line: 7, reason: "Statut inconnu : peut-être (ACTIVE ou TERMINATED)" },
    ],
  });
  const lease = t.db.prepare("SELECT * FROM leases WHERE tenant_id = ? AND tenant_name = 'Jeanne Test'").get(martin) as Record<string, unknown>;
  assert.deepEqual([lease.monthly_rent, lease.deposit, lease.start_date, lease.end_date, lease.status], [125050, 250100, "2025-03-01", null, "ACTIVE"]);
  assert.equal((t.db.prepare("SELECT COUNT(*) AS n FROM oplog WHERE object_type = 'leases'").get() as { n: number }).n, ops + 1);
  assert.deepEqual((await csv("leases", lines.slice(0, 2).join("\n"))).json, { inserted: 0, skipped: 1, total: 1, errors: [] });
});

test("CSV refusals: unknown kind, missing file or column, not text, empty, over the size cap", async () => {
  const cases: [string, Promise<{ status: number; json: Json }>, number, string][] = [
    ["kind", csv("meubles", "nom\nx\n"), 400, "Type d’import inconnu : meubles (contacts ou leases)"],
    ["no file", upload("/api/v1/import/csv", [["kind", "contacts"]]), 400, "Aucun fichier reçu"],
    ["column", csv("leases", "nom\nx\n"), 400, "Colonne manquante : immeuble (colonnes reconnues : immeuble, lot, locataire, loyer, depot, debut, fin, statut)"],
    ["binary", csv("contacts", Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0])), 400, "Le fichier n’est pas un texte UTF-8 : enregistrez-le en CSV UTF-8"],
    ["empty", csv("contacts", ""), 400, "Le fichier est vide"],
    ["too large", csv("contacts", Buffer.alloc(maxFileBytes + 1, 0x61)), 413, "Envoi trop volumineux : 50 Mo au maximum"],
  ];
  for (const [name, answer, status, message] of cases) assert.deepEqual([(await answer).status, (await answer).json.message], [status, message], name);
  const plain = await fetch(`${t.urls.api}/api/v1/import/csv`, { method: "POST", headers: { authorization: `Bearer ${token}`, "content-type": "text/csv" }, body: "nom\nx\n" });
  assert.equal(plain.status, 400);
});

test("file import: each file filed in Imports pending its scan, names kept unique, archives and empty files refused", async () => {
  const pdf = new Blob(["%PDF-1.4 test"], { type: "application/pdf" });
  const zipped = new Blob(["PK\x03\x04zz"]);
  const r = await upload("/api/v1/import", [
    ["files", pdf, "bail.pdf"], ["files", pdf, "bail.pdf"], ["files", zipped, "photos.zip"], ["files", new Blob([]), "vide.txt"],
    ["files", zipped, "charges.xlsx"], // an office file is a ZIP container, not an archive
  ]);
  assert.equal(r.status, 202);
  assert.equal(r.json.upload_jobs.length, 3);
  assert.equal(r.json.message, "analyse antivirus en cours ; refusés : photos.zip (archive refusée), vide.txt (fichier vide)");
  const docs = t.db.prepare("SELECT name, folder_path, status, path, content_type FROM documents WHERE tenant_id = ? AND folder_path = 'Imports' AND name LIKE 'bail%' ORDER BY name").all(martin);
  assert.deepEqual(docs, [
    { name: "bail (2).pdf", folder_path: "Imports", status: "PENDING", path: `${martin}/Imports/bail (2).pdf`, content_type: "application/pdf" },
    { name: "bail.pdf", folder_path: "Imports", status: "PENDING", path: `${martin}/Imports/bail.pdf`, content_type: "application/pdf" },
  ]);
  const none = await upload("/api/v1/import", [["files", new Blob(["x"]), "a.7z"]]);
  assert.deepEqual([none.status, none.json.message], [400, "Aucun fichier accepté : a.7z (archive refusée)"]);
});
