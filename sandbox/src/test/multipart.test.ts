import { test } from "node:test";
import assert from "node:assert/strict";
import { boundaryOf, MultipartError, MultipartReader, parsePartHead, type PartHead } from "../upload/multipart.js";
import { isArchive } from "../upload/archive.js";

interface Parsed { head: PartHead; body: string }

function parse(body: Buffer, boundary: string, splits: number[] = []): Parsed[] {
  const parts: Parsed[] = [];
  let chunks: Buffer[] = [];
  const reader = new MultipartReader(boundary, {
    part: (head) => { parts.push({ head, body: "" }); chunks = []; },
    data: (c) => chunks.push(Buffer.from(c)),
    end: () => { parts.at(-1)!.body = Buffer.concat(chunks).toString("utf8"); },
  });
  let from = 0;
  for (const at of [...splits, body.length]) {
    reader.write(body.subarray(from, at));
    from = at;
  }
  reader.finish();
  return parts;
}

const boundary = "----WebKitFormBoundaryx7Yz";
const form = Buffer.from([
  `preamble ignored\r\n--${boundary}`,
  'Content-Disposition: form-data; name="file"; filename="Relevé %22été%22.txt"',
  "Content-Type: text/plain",
  "",
  `ligne 1\r\nligne 2 with --${boundary.slice(0, 10)} inside\r\n--not-the-boundary`,
  `--${boundary}`,
  'Content-Disposition: form-data; name="folder"',
  "",
  "États des lieux",
  `--${boundary}--\r\nepilogue`,
].join("\r\n"), "utf8");

test("a form reads the same whatever the chunk boundaries, a delimiter split across chunks included", () => {
  const whole = parse(form, boundary);
  assert.deepEqual(whole.map((p) => p.head), [
    { name: "file", filename: 'Relevé "été".txt', contentType: "text/plain" },
    { name: "folder", filename: undefined, contentType: undefined },
  ]);
  assert.equal(whole[0].body, `ligne 1\r\nligne 2 with --${boundary.slice(0, 10)} inside\r\n--not-the-boundary`, "CRLF and near-delimiters stay in the body");
  assert.equal(whole[1].body, "États des lieux");
  for (let at = 1; at < form.length; at++) assert.deepEqual(parse(form, boundary, [at]), whole, `split at ${at}`);
  const bytes = [...Array(form.length).keys()].slice(1);
  assert.deepEqual(parse(form, boundary, bytes), whole, "one byte at a time");
});

test("file names: quoted UTF-8, quotes and line ends escaped as browsers do, backslashes kept, the extended form winning", () => {
  const cases: [string, string | undefined][] = [
    ['form-data; name="file"; filename="Quittance n°3 – été.pdf"', "Quittance n°3 – été.pdf"],
    ['form-data; name="file"; filename="%22a%22%0D%0Ab%0a.txt"', '"a"\r\nb\n.txt'],
    ['form-data; name="file"; filename="C:\\dossier\\fin\\"', "C:\\dossier\\fin\\"],
    ['form-data; name="file"; filename="a;b=c.txt"', "a;b=c.txt"],
    ["form-data; name=file; filename=plain.txt", "plain.txt"],
    [`form-data; name="file"; filename="x.pdf"; filename*=UTF-8''%C3%A9t%C3%A9.pdf`, "été.pdf"],
    ['form-data; name="folder"', undefined],
  ];
  for (const [disposition, filename] of cases) assert.equal(parsePartHead(`Content-Disposition: ${disposition}`).filename, filename, disposition);
});

test("malformed forms are refused with a 400 and a French message, never read as empty", () => {
  const refused = (body: string, b = boundary) => assert.throws(() => parse(Buffer.from(body), b), (e: unknown) => e instanceof MultipartError && e.status === 400, body.slice(0, 60));
  const head = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.txt"\r\n\r\n`;
  refused(`${head}contenu sans fin`); // truncated body
  refused(`${head}contenu\r\n--${boundary}`); // truncated after a delimiter
  refused(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="a.txt`); // truncated head
  refused(""); // no delimiter at all
  refused(`--${boundary}\r\nContent-Type: text/plain\r\n\r\nx\r\n--${boundary}--`); // no disposition
  refused(`--${boundary}\r\nContent-Disposition: form-data; name="f"; filename="a\r\n\r\nx\r\n--${boundary}--`); // open quote
  refused(`--${boundary}XX\r\n`); // delimiter not followed by CRLF or --
  refused(`--${boundary} --`); // a closing delimiter takes no padding
  refused(`--${boundary}\r\nContent-Disposition: form-data\r\n\r\nv\r\n--${boundary}--`); // part without a name
  refused(`--${boundary}\r\n: x\r\nContent-Disposition: form-data; name="a"\r\n\r\nv\r\n--${boundary}--`); // header without a name
  refused("hello"); // no delimiter in a short body
  refused(`--${boundary}\r\n${"X-Long: y\r\n".repeat(1000)}\r\nx\r\n--${boundary}--`); // headers beyond their bound
  refused(`${`--${boundary}\r\nContent-Disposition: form-data; name="f"\r\n\r\nx\r\n`.repeat(17)}--${boundary}--`); // too many parts
  assert.throws(() => parse(Buffer.alloc(200_000, 0x61), boundary), MultipartError, "a long preamble without delimiter");
});

test("fields and files come in order; a delimiter may be padded with blanks before its line end", () => {
  const body = Buffer.from([
    "--XyZ \t", 'Content-Disposition: form-data; name="kind"', "", "leases",
    "--XyZ", 'Content-Disposition: form-data; name="file"; filename="baux.csv"', "Content-Type: text/csv", "", "a,b\r\n\r\n--Xy",
    "--XyZ--", "",
  ].join("\r\n"));
  const parts = parse(body, "XyZ");
  assert.deepEqual(parts.map((p) => [p.head.name, p.head.filename, p.head.contentType, p.body]), [
    ["kind", undefined, undefined, "leases"],
    ["file", "baux.csv", "text/csv", "a,b\r\n\r\n--Xy"],
  ]);
  for (let at = 1; at < body.length; at++) assert.deepEqual(parse(body, "XyZ", [at]), parts, `split at ${at}`);
});

test("the boundary comes from the content type, quoted or not; anything else is refused", () => {
  assert.equal(boundaryOf(`multipart/form-data; boundary=${boundary}`), boundary);
  assert.equal(boundaryOf('Multipart/Form-Data; charset=utf-8; boundary="a b:c"'), "a b:c");
  assert.equal(boundaryOf("multipart/form-data; boundary=abc; charset=utf-8"), "abc");
  for (const type of [undefined, "application/json", "multipart/form-data", "multipart/form-data; boundary=", `multipart/form-data; boundary=${"x".repeat(71)}`, "multipart/form-data; boundary=a\u00e9"]) {
    assert.throws(() => boundaryOf(type), (e: unknown) => e instanceof MultipartError && e.status === 400, String(type));
  }
});

test("archives are known by name or by their first bytes; office files only by name", () => {
  const bytes = (...b: number[]) => Buffer.from(b);
  const tar = Buffer.alloc(300);
  tar.write("ustar", 257, "latin1");
  const cases: [string, Buffer, boolean][] = [
    ["photos.ZIP", bytes(1, 2), true],
    ["sauvegarde.tar.gz", bytes(1), true],
    ["x.7z", bytes(), true],
    ["renomme.pdf", bytes(0x50, 0x4b, 0x03, 0x04), true],
    ["renomme.pdf", bytes(0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00), true],
    ["renomme.pdf", bytes(0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c), true],
    ["renomme.txt", bytes(0x1f, 0x8b, 8), true],
    ["renomme.txt", tar, true],
    ["x.bin", bytes(0x42, 0x5a, 0x68, 0x39), true],
    ["releve.iso", bytes(), true],
    ["charges.xlsx", bytes(0x50, 0x4b, 0x03, 0x04), false],
    ["bail.pdf", Buffer.from("%PDF-1.4"), false],
    ["note.txt", Buffer.from("PK"), false],
  ];
  for (const [name, head, archive] of cases) assert.equal(isArchive(name, head), archive, name);
});

test("damaged forms end in a parsed form or a MultipartError, never another failure", () => {
  // A fixed seed: the same damaged forms on every run.
  let seed = 0x5eed;
  const next = (n: number) => ((seed = (seed * 1103515245 + 12345) >>> 0) % n);
  const pieces = [Buffer.from(`\r\n--${boundary}`), Buffer.from("\r\n\r\n"), Buffer.from('"'), Buffer.from("--"), Buffer.from(";filename*=UTF-8''%E9"),
    Buffer.from(" \t"), Buffer.from("%22"), Buffer.from(";"), Buffer.from('Content-Disposition: form-data; name=')];
  for (let round = 0; round < 3000; round++) {
    const damaged = Buffer.from(form);
    let body = damaged.subarray(0, next(4) === 0 ? next(damaged.length) : damaged.length);
    for (let edits = next(4); edits > 0; edits--) {
      const at = next(body.length + 1);
      if (next(2) === 0 && body.length > 0) body[Math.min(at, body.length - 1)] = next(256);
      else body = Buffer.concat([body.subarray(0, at), pieces[next(pieces.length)], body.subarray(at)]);
    }
    try {
      parse(body, boundary, [next(body.length + 1)].sort((a, b) => a - b));
    } catch (e) {
      assert.ok(e instanceof MultipartError, `round ${round}: ${(e as Error).message}`);
    }
  }
});
