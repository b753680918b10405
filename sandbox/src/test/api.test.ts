import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, control, claire, marc, sleep, type Json, type TestSandbox } from "./harness.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";
import { verifySyncToken } from "../sync/token.js";
import { secret } from "../db/open.js";
import { lastOpId } from "../store/oplog.js";
import { wakeSnoozedItems } from "../store/snooze-wakeup.js";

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
const itemOf = (tenant: string, where = "1 = 1") =>
  t.db.prepare(`SELECT * FROM actionable_items WHERE tenant_id = ? AND ${where} LIMIT 1`).get(tenant) as Record<string, string>;

test("every call needs a live session of the identity server", async () => {
  for (const bearer of [undefined, "ory_st_forged"]) {
    const r = await call("GET", `${t.urls.api}/api/v1/tenant/config`, { token: bearer });
    assert.equal(r.status, 401);
    assert.equal(typeof r.json.message, "string");
  }
  const other = await signIn(t.urls, claire);
  await call("DELETE", `${t.urls.identity}/self-service/logout/api`, { body: { session_token: other } });
  assert.equal((await api("GET", "/api/v1/tenant/usage", undefined, other)).status, 401);
});

test("tenant configuration and usage describe the caller's organisation", async () => {
  const config = await api("GET", "/api/v1/tenant/config");
  assert.deepEqual(Object.keys(config.json).sort(), ["email", "id", "name", "phone", "plan", "timezone"]);
  assert.equal(config.json.name, demoOrganisations[0].name);
  const usage = (await api("GET", "/api/v1/tenant/usage")).json;
  assert.deepEqual(usage.users, { used: 3, max: 10 }, "the disabled account is not counted");
  assert.deepEqual(usage.buildings, { used: 5, max: 25 });
  assert.equal(typeof usage.storage_gb.used, "number");
});

test("usage counts every building of the organisation, leased or not, and the bytes of its documents", async () => {
  const before = (await api("GET", "/api/v1/tenant/usage")).json;
  const now = new Date().toISOString();
  const building = t.db.prepare(`INSERT INTO buildings (id, tenant_id, name, created_at, updated_at) VALUES (?, ?, ?, ?, ?)`);
  const document = t.db.prepare(`INSERT INTO documents (id, tenant_id, name, content_type, folder_path, size_bytes, status, created_at, updated_at, content)
    VALUES (?, ?, 'archive.zip', 'application/zip', 'Archives', ?, 'CLEAN', ?, ?, x'')`);
  building.run("usage-empty-building", martin, "Résidence sans bail", now, now);
  building.run("usage-foreign-building", horizon, "Résidence d’ailleurs", now, now);
  document.run("usage-large-document", martin, 1_500_000_000, now, now);
  document.run("usage-foreign-document", horizon, 9_000_000_000, now, now);
  try {
    const usage = (await api("GET", "/api/v1/tenant/usage")).json;
    assert.deepEqual(usage.buildings, { used: before.buildings.used + 1, max: 25 });
    assert.ok(Math.abs(usage.storage_gb.used - before.storage_gb.used - 1.5) <= 0.01, `storage ${usage.storage_gb.used} Go`);
    assert.deepEqual(usage.users, before.users);
  } finally {
    t.db.prepare("DELETE FROM buildings WHERE id LIKE 'usage-%'").run();
    t.db.prepare("DELETE FROM documents WHERE id LIKE 'usage-%'").run();
  }
});

test("sync credentials: a signed expiring token, and a database key stable per user", async () => {
  const r = (await api("GET", "/api/v1/sync/token")).json;
  const claims = verifySyncToken(secret(t.db, "sync_token_secret"), r.token);
  assert.equal(claims?.tenant_id, martin);
  assert.ok(claims!.exp - claims!.iat === 3600);
  const key = (await api("GET", "/api/v1/sync/db-key")).json.key;
  assert.match(key, /^[0-9a-f]{64}$/);
  assert.equal((await api("GET", "/api/v1/sync/db-key", undefined, await signIn(t.urls, claire))).json.key, key);
  assert.notEqual((await api("GET", "/api/v1/sync/db-key", undefined, await signIn(t.urls, marc))).json.key, key);
});

test("intents change the item once however often they are repeated", async () => {
  const id = itemOf(martin, "status = 'NEW' AND sender_email IS NOT NULL").id;
  const until = new Date(Date.now() + 86400_000).toISOString();
  const cases: [string, string, unknown, Record<string, unknown>][] = [
    ["PATCH", "status", { status: "IN_PROGRESS" }, { status: "IN_PROGRESS", snoozed_until: null }],
    ["POST", "snooze", { until }, { status: "SNOOZED", snoozed_until: until }],
    ["POST", "send-reply", { reply_body: "  Bonjour, c’est noté.  " }, { status: "WAITING_REPLY", snoozed_until: null }],
    ["PATCH", "status", { status: "ARCHIVED" }, { status: "ARCHIVED" }],
  ];
  for (const [method, action, body, expected] of cases) {
    assert.equal((await api(method, `/api/v1/items/${id}/${action}`, body)).status, 200, action);
    const ops = lastOpId(t.db);
    assert.equal((await api(method, `/api/v1/items/${id}/${action}`, body)).status, 200, `${action} again`);
    assert.equal(lastOpId(t.db), ops, `repeating ${action} logs nothing`);
    const row = itemOf(martin, `id = '${id}'`);
    for (const [k, v] of Object.entries(expected)) assert.equal(row[k], v, `${action}: ${k}`);
  }
  const replies = (await control(t.urls, "GET", `/replies?item_id=${id}`)).json;
  assert.equal(replies.length, 1);
  assert.equal(replies[0].body, "  Bonjour, c’est noté.  ", "sent as typed");
});

test("a write repeated with its Idempotency-Key answers the first result and changes nothing", async () => {
  const id = itemOf(martin, "status = 'NEW' AND sender_email IS NOT NULL").id;
  const keyed = (key: string, method: string, action: string, body: unknown, as = token) =>
    call(method, `${t.urls.api}/api/v1/items/${id}/${action}`, { token: as, body, headers: { "idempotency-key": key } });
  const statusEvents = async () => (await control(t.urls, "GET", `/events?entity_id=${id}`)).json.filter((e: Json) => e.type === "ITEM_STATUS_CHANGED").length;
  const before = await statusEvents();
  // A retried batch replays its earlier intents after later ones changed the item.
  const first = [await keyed("k-progress", "PATCH", "status", { status: "IN_PROGRESS" }), await keyed("k-done", "PATCH", "status", { status: "DONE" })];
  const again = [await keyed("k-progress", "PATCH", "status", { status: "IN_PROGRESS" }), await keyed("k-done", "PATCH", "status", { status: "DONE" })];
  assert.deepEqual(again.map((r) => [r.status, r.headers.get("idempotent-replayed")]), [[200, "true"], [200, "true"]]);
  assert.deepEqual(again.map((r) => r.json), first.map((r) => r.json), "the first answers, again");
  assert.equal(itemOf(martin, `id = '${id}'`).status, "DONE");
  assert.equal(await statusEvents(), before + 2);

  const reply = (key: string, text: string) => keyed(key, "POST", "send-reply", { reply_body: text });
  assert.equal((await reply("k-reply", "Merci, c’est noté.")).status, 200);
  assert.equal((await reply("k-reply", "Merci, c’est noté.")).headers.get("idempotent-replayed"), "true");
  assert.equal((await control(t.urls, "GET", `/replies?item_id=${id}`)).json.length, 1);

  const cases: [string, string, unknown, number][] = [
    ["k-reply", "send-reply", { reply_body: "Autre texte" }, 422],
    ["k-done", "snooze", { until: new Date().toISOString() }, 422],
    ["", "snooze", { until: new Date().toISOString() }, 400],
    ["deux mots", "snooze", { until: new Date().toISOString() }, 400],
    ["x".repeat(256), "snooze", { until: new Date().toISOString() }, 400],
  ];
  for (const [key, action, body, status] of cases) {
    const r = await keyed(key, "POST", action, body);
    assert.equal(r.status, status, `${key.slice(0, 8)} ${action}`);
    assert.equal(typeof r.json.message, "string");
  }
  // A refusal is not remembered, and keys belong to one organisation.
  const foreign = itemOf(horizon).id;
  const marcToken = await signIn(t.urls, marc);
  const snooze = (key: string, item: string, as: string) =>
    call("POST", `${t.urls.api}/api/v1/items/${item}/snooze`, { token: as, body: { until: new Date().toISOString() }, headers: { "idempotency-key": key } });
  assert.equal((await snooze("k-shared", foreign, token)).status, 404);
  assert.equal((await snooze("k-shared", id, token)).status, 200);
  const other = await snooze("k-shared", foreign, marcToken);
  assert.deepEqual([other.status, other.headers.get("idempotent-replayed")], [200, null]);
});

test("bad bodies are 400 with a message; another organisation's item is 404", async () => {
  const id = itemOf(martin, "sender_email IS NOT NULL").id;
  const phoneOnly = itemOf(martin, "sender_email IS NULL").id;
  const cases: [string, string, unknown, number][] = [
    ["PATCH", `${id}/status`, { status: "NEW" }, 400],
    ["PATCH", `${id}/status`, "{not json", 400],
    ["PATCH", `${id}/status`, [], 400],
    ["POST", `${id}/snooze`, { until: "demain" }, 400],
    ["POST", `${id}/snooze`, { until: "2025-03-04T07:00:00" }, 400],
    ["POST", `${id}/send-reply`, { reply_body: "   " }, 400],
    ["POST", `${phoneOnly}/send-reply`, { reply_body: "Bonjour" }, 400],
    ["PATCH", `${itemOf(horizon).id}/status`, { status: "DONE" }, 404],
    ["POST", "00000000-0000-4000-8000-000000000000/snooze", { until: new Date().toISOString() }, 404],
  ];
  for (const [method, path, body, status] of cases) {
    const r = await api(method, `/api/v1/items/${path}`, body);
    assert.equal(r.status, status, `${method} ${path} ${JSON.stringify(body)}`);
    assert.equal(typeof r.json.message, "string");
  }
});

test("attachments are listed by event and downloaded through a signed, short-lived link", async () => {
  const doc = t.db.prepare("SELECT * FROM documents WHERE tenant_id = ? AND event_id IS NOT NULL LIMIT 1").get(martin) as Record<string, string>;
  const list = (await api("GET", `/api/v1/documents?event_id=${encodeURIComponent(doc.event_id)}`)).json;
  assert.ok(list.length >= 1 && list.every((d: Json) => d.event_id === doc.event_id));
  assert.deepEqual(Object.keys(list[0]).sort(), ["content_type", "event_id", "folder_path", "id", "name", "path", "size_bytes", "status", "updated_at"]);
  const foreign = t.db.prepare("SELECT * FROM documents WHERE tenant_id = ? AND event_id IS NOT NULL LIMIT 1").get(horizon) as Record<string, string>;
  assert.deepEqual((await api("GET", `/api/v1/documents?event_id=${foreign.event_id}`)).json, []);
  assert.equal((await api("GET", `/api/v1/documents/download?key=${encodeURIComponent(foreign.path)}`)).status, 404);
  assert.equal((await api("GET", "/api/v1/documents/download")).status, 400);

  const link = (await api("GET", `/api/v1/documents/download?key=${encodeURIComponent(doc.path)}`)).json.url as string;
  const file = await fetch(link);
  assert.equal(file.status, 200);
  assert.equal(file.headers.get("content-type"), "application/pdf");
  assert.equal((await file.arrayBuffer()).byteLength, Number(doc.size_bytes));
  // One character of the signature changed (to another one: a "0" becomes a "1").
  assert.equal((await fetch(link.replace(/signature=(.)/, (_, c: string) => `signature=${c === "0" ? "1" : "0"}`))).status, 403);
  assert.equal((await fetch(link.replace(/expires=\d+/, (m) => `${m}0`))).status, 403);

  await control(t.urls, "POST", "/lifetimes", { download_url_seconds: 1 });
  try {
    const short = (await api("GET", `/api/v1/documents/download?key=${encodeURIComponent(doc.path)}`)).json.url as string;
    await sleep(1100);
    assert.equal((await fetch(short)).status, 403);
  } finally {
    await control(t.urls, "DELETE", "/lifetimes");
  }
});

test("a snooze that has run out brings the item back as new", () => {
  const item = itemOf(martin, "status = 'SNOOZED'");
  const woke = wakeSnoozedItems(t.db, new Date(new Date(item.snoozed_until).getTime() + 1000));
  assert.ok(woke >= 1);
  const row = itemOf(martin, `id = '${item.id}'`);
  assert.equal(row.status, "NEW");
  assert.equal(row.snoozed_until, null);
});
