import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:https";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startTestSandbox, control, secrets, type TestSandbox } from "./harness.js";

let t: TestSandbox;
const ca = readFileSync(path.join(secrets, "tls", "ca.pem"));
const publishJs = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "updates", "publish.js");
const work = mkdtempSync(path.join(os.tmpdir(), "tavrin-update-test-"));
const pkg = path.join(work, "TAVRIN.AppImage");
writeFileSync(pkg, Buffer.from("#!/bin/sh\necho TAVRIN 0.1.2\n"));

before(async () => {
  t = await startTestSandbox();
});
after(async () => {
  await t.stop();
  rmSync(work, { recursive: true, force: true });
});

/** GET over HTTPS trusting only the sandbox's certificate authority, as the updater does. */
function get(url: string): Promise<{ status: number; body: Buffer }> {
  return new Promise((resolve, reject) => {
    request(url, { ca }, (res) => {
      const chunks: Buffer[] = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode!, body: Buffer.concat(chunks) }));
    }).on("error", reject).end();
  });
}

const manifestUrl = () => `${t.urls.updates}/tavrin-downloads/latest/update.json`;
const publish = (...args: string[]) => execFileSync("node", [publishJs, "--state", t.state, ...args], { encoding: "utf8" });

/** minisign's own verifier over the downloaded bytes and the manifest's signature. */
function verifies(bytes: Buffer, signatureB64: string): boolean {
  const file = path.join(work, "download"), sig = path.join(work, "download.minisig");
  writeFileSync(file, bytes);
  writeFileSync(sig, Buffer.from(signatureB64, "base64"));
  return spawnSync("minisign", ["-V", "-q", "-p", path.join(secrets, "keys", "updater.pub"), "-x", sig, "-m", file]).status === 0;
}

/** The two algorithm bytes that open a minisign signature line ("ED" prehashed, "Ed" legacy). */
function signatureAlgorithm(signatureFile: string): string {
  const line = signatureFile.split("\n")[1] ?? "";
  return Buffer.from(line, "base64").subarray(0, 2).toString("latin1");
}

test("with nothing published the endpoint answers 204", async () => {
  assert.equal((await get(manifestUrl())).status, 204);
});

test("a published version is served with a package that verifies against the updater key", async () => {
  publish("--version", "0.1.2", "--file", pkg, "--notes", "Corrections");
  const m = JSON.parse((await get(manifestUrl())).body.toString());
  assert.equal(m.version, "0.1.2");
  assert.equal(m.notes, "Corrections");
  assert.match(m.pub_date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z$/);
  const entry = m.platforms["linux-x86_64-appimage"];
  assert.equal(entry.url, `${t.urls.updates}/tavrin-downloads/0.1.2/linux-x86_64-appimage/TAVRIN.AppImage`);
  const sigText = Buffer.from(entry.signature, "base64").toString();
  assert.equal(signatureAlgorithm(sigText), "ED", "prehashed signature by default");
  const download = await get(entry.url);
  assert.deepEqual(download.body, readFileSync(pkg));
  assert.ok(verifies(download.body, entry.signature));
});

test("--legacy signs in the legacy format, --target adds a platform, --tamper breaks the match", async () => {
  publish("--version", "0.1.3", "--file", pkg, "--legacy");
  publish("--version", "0.1.3", "--file", pkg, "--target", "linux-x86_64", "--tamper");
  const m = JSON.parse((await get(manifestUrl())).body.toString());
  assert.deepEqual(Object.keys(m.platforms).sort(), ["linux-x86_64", "linux-x86_64-appimage"]);
  const legacy = m.platforms["linux-x86_64-appimage"].signature;
  assert.equal(signatureAlgorithm(Buffer.from(legacy, "base64").toString()), "Ed", "legacy signature");
  assert.ok(verifies((await get(m.platforms["linux-x86_64-appimage"].url)).body, legacy), "the other target is intact");
  const tampered = m.platforms["linux-x86_64"];
  const bytes = (await get(tampered.url)).body;
  assert.notDeepEqual(bytes, readFileSync(pkg));
  assert.equal(verifies(bytes, tampered.signature), false);
});

test("downloads stay inside the published folder; withdrawing answers 204 again", async () => {
  for (const p of ["/tavrin-downloads/0.1.2/linux-x86_64-appimage/..%2F..%2F..%2Fdata%2Fsandbox.db", "/tavrin-downloads/..%2F..%2Fdata/sandbox.db", "/tavrin-downloads/0.1.2/linux-x86_64-appimage/missing"]) {
    assert.equal((await get(`${t.urls.updates}${p}`)).status, 404, p);
  }
  assert.equal((await control(t.urls, "DELETE", "/updates")).status, 204);
  assert.equal((await get(manifestUrl())).status, 204);
});
