import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { request } from "node:http";
import { startTestSandbox, signIn, call, claire, marc, sleep, type TestSandbox } from "./harness.js";

let t: TestSandbox;
let token: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

const api = (method: string, path: string, as = token) => call(method, `${t.urls.api}${path}`, { token: as });

function upload(name: string, content: Buffer | string, folder?: string, as = token) {
  const form = new FormData();
  form.append("file", new Blob([typeof content === "string" ? content : new Uint8Array(content)]), name);
  if (folder !== undefined) form.append("folder", folder);
  return fetch(`${t.urls.api}/api/v1/documents/upload`, { method: "POST", headers: { authorization: `Bearer ${as}` }, body: form })
    .then(async (r) => ({ status: r.status, json: await r.json() as Record<string, unknown> }));
}

test("folders come in a stable French order and the listing filters by folder", async () => {
  const folders = (await api("GET", "/api/v1/documents/folders")).json as string[];
  assert.deepEqual(folders, [...folders].sort((a, b) => a.localeCompare(b, "fr")));
  assert.ok(folders.includes("États des lieux") && folders.includes("Baux") && !folders.includes(""));
  assert.deepEqual((await api("GET", "/api/v1/documents/folders")).json, folders);
  const all = (await api("GET", "/api/v1/documents")).json as Record<string, unknown>[];
  const types = new Set(all.map((d) => d.content_type));
  for (const type of ["application/pdf", "image/png", "text/plain", "text/csv"]) assert.ok(types.has(type), type);
  assert.ok(all.some((d) => d.folder_path === ""), "one file outside any folder");
  const inFolder = (await api("GET", `/api/v1/documents?folder=${encodeURIComponent("États des lieux")}`)).json as Record<string, unknown>[];
  assert.equal(inFolder.length, 3);
  assert.ok(inFolder.every((d) => d.folder_path === "États des lieux"));
});

test("an upload lands in its folder, is scanned for a few seconds, then downloads and deletes by its key", async () => {
  t.sandbox.env.lifetimes.scanSeconds = 1;
  const sent = await upload("Relevé d’été.txt", "index 4521", "Nouveau dossier");
  assert.equal(sent.status, 201);
  const listed = async () => ((await api("GET", `/api/v1/documents?folder=${encodeURIComponent("Nouveau dossier")}`)).json as Record<string, unknown>[]);
  const [pending] = await listed();
  assert.deepEqual([pending.name, pending.status, pending.path, pending.size_bytes, pending.content_type], ["Relevé d’été.txt", "PENDING", null, 10, "text/plain"]);
  assert.ok(((await api("GET", "/api/v1/documents/folders")).json as string[]).includes("Nouveau dossier"));
  await sleep(1100);
  const [clean] = await listed();
  assert.equal(clean.status, "CLEAN");
  const key = encodeURIComponent(clean.path as string);
  const link = (await api("GET", `/api/v1/documents/download?key=${key}`)).json.url as string;
  const file = await fetch(link);
  assert.equal(await file.text(), "index 4521");
  assert.match(file.headers.get("content-disposition")!, /^inline; filename\*=UTF-8''Relev%C3%A9/);
  assert.equal((await api("DELETE", `/api/v1/documents?key=${key}`)).status, 204);
  assert.deepEqual(await listed(), []);
  assert.equal((await api("DELETE", `/api/v1/documents?key=${key}`)).status, 404);
  assert.equal((await fetch(link)).status, 404, "its link dies with it");
});

test("an upload without folder lands outside any; a page is saved by the browser, never shown", async () => {
  t.sandbox.env.lifetimes.scanSeconds = 1;
  const sent = await upload("page.html", "<script>alert(1)</script>");
  assert.equal(sent.status, 201);
  assert.equal(sent.json.folder_path, "");
  await sleep(1100);
  const doc = ((await api("GET", "/api/v1/documents")).json as Record<string, unknown>[]).find((d) => d.id === sent.json.id)!;
  const link = (await api("GET", `/api/v1/documents/download?key=${encodeURIComponent(doc.path as string)}`)).json.url as string;
  const file = await fetch(link);
  assert.match(file.headers.get("content-disposition")!, /^attachment;/);
  assert.equal(file.headers.get("content-security-policy"), "sandbox");
});

test("a file name with quotes or line breaks arrives as it was named, browsers escape them in the form", async () => {
  // Browsers and the program send `"`, CR and LF of a file name as %22, %0D and %0A.
  const sent = await upload('Relevé "été".txt', "x", "Guillemets");
  assert.equal(sent.status, 201);
  assert.equal(sent.json.name, 'Relevé "été".txt');
  const multiline = await upload("bail\nsigné.pdf", "%PDF-1.4", "Guillemets");
  assert.equal(multiline.json.name, "bailsigné.pdf", "line breaks are dropped from stored names");
});

test("another organisation's documents answer like missing ones", async () => {
  const other = await signIn(t.urls, marc);
  const mine = ((await api("GET", "/api/v1/documents")).json as Record<string, unknown>[]).find((d) => d.path)!;
  const key = encodeURIComponent(mine.path as string);
  const theirs = (await api("GET", "/api/v1/documents", other)).json as Record<string, unknown>[];
  assert.ok(theirs.length > 0 && theirs.every((d) => d.id !== mine.id));
  assert.equal((await api("GET", `/api/v1/documents/download?key=${key}`, other)).status, 404);
  assert.equal((await api("DELETE", `/api/v1/documents?key=${key}`, other)).status, 404);
  assert.equal((await api("GET", `/api/v1/documents/download?key=${key}`)).status, 200, "still there for its owner");
});

test("refused uploads: empty, archive, malformed, too large; each with a French message and nothing stored", async () => {
  const before = ((await api("GET", "/api/v1/documents")).json as unknown[]).length;
  const file = Buffer.alloc(50 * 1024 * 1024 + 1, 0x25);
  const head = `--cap\r\nContent-Disposition: form-data; name="file"; filename="plan.pdf"\r\n\r\n`, tail = "\r\n--cap--\r\n";
  const big = await post({ "content-length": String(head.length + file.length + tail.length) }, [Buffer.from(head), file, Buffer.from(tail)]);
  assert.equal(big.status, 413);
  assert.equal(JSON.parse(big.body).message, "Fichier trop volumineux : 50 Mo au plus");
  const cases: [string, Buffer | string, number, RegExp][] = [
    ["vide.pdf", "", 400, /vide/],
    ["photos.zip", "PK\x03\x04xx", 415, /archives ne sont pas acceptées/],
    ["deguise.pdf", Buffer.from([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0, 1]), 415, /archives/],
  ];
  for (const [name, content, status, message] of cases) {
    const r = await upload(name, content);
    assert.equal(r.status, status, name);
    assert.match(r.json.message as string, message, name);
  }
  const raw = await fetch(`${t.urls.api}/api/v1/documents/upload`, { method: "POST", headers: { authorization: `Bearer ${token}`, "content-type": "multipart/form-data" }, body: "x" });
  assert.equal(raw.status, 400);
  assert.match(((await raw.json()) as { message: string }).message, /délimiteur manquant/);
  assert.equal(((await api("GET", "/api/v1/documents")).json as unknown[]).length, before);
});

/** A multipart POST sent piece by piece on a connection of its own, with boundary "cap". */
function post(headers: Record<string, string>, pieces: Buffer[]): Promise<{ status: number; body: string }> {
  return new Promise((resolve, reject) => {
    const req = request(`${t.urls.api}/api/v1/documents/upload`, {
      method: "POST", agent: false, headers: { authorization: `Bearer ${token}`, "content-type": "multipart/form-data; boundary=cap", ...headers },
    }, (res) => {
      let body = "";
      res.on("data", (c) => (body += c));
      res.on("end", () => resolve({ status: res.statusCode!, body }));
    });
    req.on("error", reject);
    let next = 0;
    const more = () => {
      while (next < pieces.length) {
        if (!req.write(pieces[next++])) return void req.once("drain", more);
      }
      req.end();
    };
    more();
  });
}

test("a body that grows past the cap without announcing its length is refused with a 413 all the same", async () => {
  const mb = Buffer.alloc(1024 * 1024, 0x41);
  const answer = await post({ "transfer-encoding": "chunked" },
    [Buffer.from(`--cap\r\nContent-Disposition: form-data; name="file"; filename="gros.bin"\r\n\r\n`), ...Array<Buffer>(60).fill(mb)]);
  assert.equal(answer.status, 413);
  assert.match(answer.body, /50 Mo au plus/);
});
