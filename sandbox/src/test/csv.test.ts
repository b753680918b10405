import { test } from "node:test";
import assert from "node:assert/strict";
import { detectSeparator, parseCsv, maxColumns, type Separator } from "../util/csv.js";
import { decodeText, readTable } from "../import/table.js";
import { contactColumns } from "../import/contacts.js";
import { euroCents, isoDay, leaseColumns, leaseOf } from "../import/leases.js";
import { cleanName } from "../import/files.js";
import { ApiFailure } from "../api/context.js";

const rows = (text: string, sep: Separator = ",") => parseCsv(text, sep).map((r) => (r.error ? { line: r.line, error: r.error } : { line: r.line, fields: r.fields }));

test("CSV records: quotes, doubled quotes, separators and line ends inside fields, line numbers", () => {
  const cases: [string, string, Separator, unknown[]][] = [
    ["empty text", "", ",", []],
    ["final LF adds nothing", "a,b\n", ",", [{ line: 1, fields: ["a", "b"] }]],
    ["CRLF", "a;b\r\nc;d\r\n", ";", [{ line: 1, fields: ["a", "b"] }, { line: 2, fields: ["c", "d"] }]],
    ["no final line end", "a,b\nc,d", ",", [{ line: 1, fields: ["a", "b"] }, { line: 2, fields: ["c", "d"] }]],
    ["empty fields", ",,\n", ",", [{ line: 1, fields: ["", "", ""] }]],
    ["separator at the very end", "a,", ",", [{ line: 1, fields: ["a", ""] }]],
    ["blank line kept as one empty field", "a\n\nb\n", ",", [{ line: 1, fields: ["a"] }, { line: 2, fields: [""] }, { line: 3, fields: ["b"] }]],
    ["doubled quotes", '"il dit ""oui""",x\n', ",", [{ line: 1, fields: ['il dit "oui"', "x"] }]],
    ["separator and newline inside quotes, next record's line counted",
      '"a;b";"l1\nl2\r\nl3"\nz;y\n', ";", [{ line: 1, fields: ["a;b", "l1\nl2\r\nl3"] }, { line: 4, fields: ["z", "y"] }]],
    ["the other separator is data", "a,b;c\n", ";", [{ line: 1, fields: ["a,b", "c"] }]],
    ["empty quoted field", '"",x', ",", [{ line: 1, fields: ["", "x"] }]],
    ["quote inside an unquoted field is data", 'a"b,c', ",", [{ line: 1, fields: ['a"b', "c"] }]],
    ["lone CR is data", "a\rb,c", ",", [{ line: 1, fields: ["a\rb", "c"] }]],
    ["text after a closing quote refuses the record only", '"a"b,c\nd,e\n', ",", [{ line: 1, error: "Guillemets mal placés" }, { line: 2, fields: ["d", "e"] }]],
    ["unclosed quote runs to the end", 'x,y\n"a,b\nc,d\n', ",", [{ line: 1, fields: ["x", "y"] }, { line: 2, error: "Guillemet non fermé" }]],
  ];
  for (const [name, text, sep, expected] of cases) assert.deepEqual(rows(text, sep), expected, name);
});

test("CSV: too many columns refuse the record; the separator comes from the header line", () => {
  assert.deepEqual(rows(`${",".repeat(maxColumns)}\na\n`), [{ line: 1, error: `Plus de ${maxColumns} colonnes` }, { line: 2, fields: ["a"] }]);
  const cases: [string, Separator][] = [
    ["nom;email;tel\n", ";"], ["nom,email\n", ","], ["nom\n", ","], ['"a;b;c",d\n', ","], ["a;b;c,d\nx,y,z\n", ";"], ["a;b,c\n", ","], ["a,b;c;d", ";"],
  ];
  for (const [text, sep] of cases) assert.equal(detectSeparator(text), sep, text);
});

// Records drawn from awkward characters, written as a spreadsheet would, read back unchanged.
test("CSV: any records written with quoting are read back as written", () => {
  let seed = 12345;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const alphabet = ["a", "é", '"', ",", ";", "\n", "\r\n", " ", "\r", "x"];
  for (let round = 0; round < 300; round++) {
    const sep: Separator = next() < 0.5 ? ";" : ",";
    const width = 1 + Math.floor(next() * 4);
    const records = Array.from({ length: 1 + Math.floor(next() * 5) }, () =>
      Array.from({ length: width }, () => Array.from({ length: Math.floor(next() * 6) }, () => alphabet[Math.floor(next() * alphabet.length)]).join("")));
    const write = (f: string) => (/[",;\r\n]/.test(f) || f === "" ? `"${f.replace(/"/g, '""')}"` : f);
    const eol = next() < 0.5 ? "\n" : "\r\n";
    const text = records.map((r) => r.map(write).join(sep)).join(eol) + (next() < 0.5 ? eol : "");
    assert.deepEqual(parseCsv(text, sep).map((r) => r.fields), records, JSON.stringify(text));
  }
});

const refusal = (f: () => unknown): string => {
  try {
    f();
  } catch (e) {
    assert.ok(e instanceof ApiFailure);
    return `${e.status} ${e.message}`;
  }
  return "accepted";
};

test("file text: UTF-8 with or without BOM; binary, other encodings and empty files refused in French", () => {
  assert.equal(decodeText(Buffer.from("\ufeffnom\nÉlodie\n")), "nom\nÉlodie\n");
  assert.equal(decodeText(Buffer.from("nom\r\nÉlodie\r\n")), "nom\r\nÉlodie\r\n");
  const cases: [string, Buffer, string][] = [
    ["latin-1", Buffer.from("nom\n\xc9lodie\n", "latin1"), "400 Le fichier n’est pas un texte UTF-8 : enregistrez-le en CSV UTF-8"],
    ["binary", Buffer.from([0x25, 0x50, 0x44, 0x46, 0x00, 0x01, 0x02]), "400 Le fichier n’est pas un fichier texte CSV"],
    ["empty", Buffer.alloc(0), "400 Le fichier est vide"],
    ["BOM and blank lines only", Buffer.from("\ufeff\r\n\r\n"), "400 Le fichier est vide"],
  ];
  for (const [name, data, expected] of cases) assert.equal(refusal(() => decodeText(data)), expected, name);
});

test("table header: names in any case and accents, unknown columns ignored, missing or doubled columns refused", () => {
  const table = readTable("\ufeffTéléphone;NOM;Divers;E-mail\n0601020304;Zoé;x;z@ex.fr\n\n;Jean\n", contactColumns);
  assert.deepEqual(table.rows, [{ line: 2, values: { display_name: "Zoé", email: "z@ex.fr", phone: "0601020304", company: "", notes: "" } }]);
  assert.deepEqual(table.errors, [{ line: 4, reason: "Nombre de colonnes incorrect : 2 au lieu de 4" }]);
  assert.equal(table.total, 2);
  assert.match(refusal(() => readTable("email\na@b.fr\n", contactColumns)), /^400 Colonne manquante : nom/);
  assert.equal(refusal(() => readTable("nom,name\na,b\n", contactColumns)), "400 Colonne en double : name");
  assert.equal(refusal(() => readTable('""\n""\n', contactColumns)), "400 Le fichier est vide");
  assert.equal(refusal(() => readTable("nom\n\n", contactColumns)), "400 Le fichier ne contient aucune ligne après l’en-tête");
  assert.match(refusal(() => readTable('"nom\na\n', contactColumns)), /^400 En-tête illisible \(ligne 1\)/);
});

test("a huge value is quoted short in its reason", () => {
  const table = readTable(`immeuble,lot,locataire,loyer,debut\nA,1,B,${"9".repeat(100_000)},2025-01-01\n`, leaseColumns);
  assert.equal(leaseOf(table.rows[0].values, new Map([["a", "id"]])), `Loyer invalide : ${"9".repeat(60)}…`);
});

test("amounts and dates as sheets write them", () => {
  const amounts: [string, number | undefined][] = [
    ["850", 85000], ["850,5", 85050], ["1 250,50 €", 125050], ["1\u202f250,50", 125050], ["99.99", 9999], ["850 EUR", 85000],
    ["-5", undefined], ["1.250,50", undefined], ["12,345", undefined], ["abc", undefined], ["", undefined], ["1000001", undefined],
  ];
  for (const [text, cents] of amounts) assert.equal(euroCents(text), cents, text);
  const days: [string, string | undefined][] = [
    ["2025-03-01", "2025-03-01"], ["01/03/2025", "2025-03-01"], ["29/02/2024", "2024-02-29"],
    ["29/02/2025", undefined], ["2025-13-01", undefined], ["1/3/2025", undefined], ["2025-03-01T00:00", undefined],
  ];
  for (const [text, day] of days) assert.equal(isoDay(text), day, text);
});

test("stored names keep only their last segment; an office file is not an archive", () => {
  assert.equal(cleanName("C:\\Users\\x\\bail.pdf"), "bail.pdf");
  assert.equal(cleanName("../../etc/passwd"), "passwd");
  assert.equal(cleanName(".."), "fichier");
  assert.equal(cleanName("a\u0000b\n.pdf"), "ab.pdf");
});

// Mutated texts, drawn from a fixed seed: the reader answers, never fails, and keeps line numbers in order.
test("garbled CSV still reads, line numbers in order", () => {
  let seed = 777;
  const next = (n: number) => Math.floor((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648 * n);
  const form = Buffer.from('--b\r\nContent-Disposition: form-data; name="kind"\r\n\r\nleases\r\n--b\r\nContent-Disposition: form-data; name="file"; filename="a.csv"\r\n\r\nx;"y"\r\n--b--\r\n');
  const pieces = ["--b", "\r\n", '"', ";", ",", "\n", "a", "Content-Disposition: form-data; name=", "--"];
  for (let round = 0; round < 3000; round++) {
    const bytes = [...form];
    for (let edits = 1 + next(4); edits > 0; edits--) {
      const at = next(bytes.length + 1);
      if (next(3) === 0) bytes.splice(at, 1 + next(8));
      else bytes.splice(at, 0, ...Buffer.from(pieces[next(pieces.length)]));
    }
    const text = Buffer.from(bytes).toString("latin1");
    const lines = parseCsv(text, next(2) ? ";" : ",").map((r) => r.line);
    assert.deepEqual(lines, [...lines].sort((a, b) => a - b));
    assert.ok(lines.every((line) => line <= text.split("\n").length));
  }
});
