import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, control, claire, marc, type TestSandbox } from "./harness.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";

let t: TestSandbox;
let token: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

const config = (signal?: AbortSignal) =>
  fetch(`${t.urls.api}/api/v1/tenant/config`, { headers: { authorization: `Bearer ${token}` }, signal });

test("a paused service refuses connections, or hangs, until resumed", async () => {
  await control(t.urls, "POST", "/services/api/pause", { mode: "refuse" });
  await assert.rejects(config(), (e: Error & { cause?: { code?: string } }) => e.cause?.code === "ECONNREFUSED");
  await control(t.urls, "POST", "/services/api/resume");
  assert.equal((await config()).status, 200);

  await control(t.urls, "POST", "/services/api/pause", { mode: "hang" });
  await assert.rejects(config(AbortSignal.timeout(300)), { name: "TimeoutError" });
  assert.equal((await control(t.urls, "GET", "/health")).json.services.api.mode, "hang");
  await control(t.urls, "POST", "/services/api/resume");
  assert.equal((await config()).status, 200);
});

test("a route fails the asked number of times, then works", async () => {
  const added = await control(t.urls, "POST", "/faults", { service: "api", path: "/api/v1/tenant/*", status: 503, times: 2 });
  assert.equal(added.status, 201);
  const statuses = [];
  for (let i = 0; i < 3; i++) statuses.push((await config()).status);
  assert.deepEqual(statuses, [503, 503, 200]);
  assert.equal((await control(t.urls, "POST", "/faults", { service: "nope", path: "/", status: 500 })).status, 404);
});

test("a cut route sends its head and half its body, then closes; bad kinds are refused", async () => {
  const whole = await (await config()).text();
  assert.equal((await control(t.urls, "POST", "/faults", { service: "api", path: "/api/v1/tenant/config", kind: "cut" })).status, 201);
  const cut = await config();
  assert.equal(cut.status, 200);
  assert.equal(cut.headers.get("content-length"), String(Buffer.byteLength(whole)));
  await assert.rejects(cut.text());
  assert.equal(await (await config()).text(), whole);
  for (const fault of [{ kind: "nope" }, { kind: "drop", service: "api" }, { kind: "status" }, { kind: "slow", delay_ms: -1 }]) {
    assert.equal((await control(t.urls, "POST", "/faults", { service: "api", path: "/", ...fault })).status, 400, JSON.stringify(fault));
  }
});

test("a slow route answers late, so a later request overtakes it", async () => {
  assert.equal((await control(t.urls, "POST", "/faults", { service: "api", path: "/api/v1/tenant/config", kind: "slow", delay_ms: 400 })).status, 201);
  const order: string[] = [];
  const slow = config().then((r) => { order.push("slow"); return r.status; });
  await new Promise((r) => setTimeout(r, 50));
  const fast = config().then((r) => { order.push("fast"); return r.status; });
  assert.deepEqual(await Promise.all([slow, fast]), [200, 200]);
  assert.deepEqual(order, ["fast", "slow"]);
});

test("a large route streams its filled body without a length, and lets a client give up early", async () => {
  const fill = 3 * 1024 * 1024;
  const fault = { service: "api", path: "/api/v1/tenant/config", kind: "large", status: 413, body: '{"message":"{fill}"}', fill_bytes: fill };
  assert.equal((await control(t.urls, "POST", "/faults", fault)).status, 201);
  const large = await config();
  assert.equal(large.status, 413);
  assert.equal(large.headers.get("content-length"), null);
  assert.equal((JSON.parse(await large.text()) as { message: string }).message, "a".repeat(fill));

  // 512 MiB offered: the client reads one piece and leaves; the service goes on answering.
  assert.equal((await control(t.urls, "POST", "/faults", { ...fault, status: 200, fill_bytes: 512 * 1024 * 1024 })).status, 201);
  const abort = new AbortController();
  const huge = await config(abort.signal);
  const reader = huge.body!.getReader();
  assert.ok(((await reader.read()).value?.length ?? 0) > 0);
  abort.abort();
  assert.equal((await config()).status, 200);

  for (const bad of [{ body: "no marker" }, { body: "{fill}{fill}" }, { fill_bytes: 0 }, { fill_bytes: 513 * 1024 * 1024 }, { body: undefined }]) {
    assert.equal((await control(t.urls, "POST", "/faults", { ...fault, ...bad })).status, 400, JSON.stringify(bad));
  }
});

test("rows written through the control port are the service's own changes", async () => {
  const tenant = organisationId(demoOrganisations[0]);
  const id = "0b7a1b7e-5f1e-4c59-8d37-3a8f0f7c1e2d";
  const put = await control(t.urls, "PUT", "/rows/actionable_items", { id, tenant_id: tenant, title: "Nouveau signal", category: "EMAIL", status: "NEW" });
  assert.equal(put.json.changed, true);
  assert.equal((await control(t.urls, "PUT", "/rows/actionable_items", { id, tenant_id: tenant, title: "Nouveau signal" })).json.changed, false);
  assert.equal((await control(t.urls, "PUT", "/rows/offline_queue", { id, tenant_id: tenant })).status, 404);
  assert.equal((await control(t.urls, "PUT", "/rows/leases", { id, tenant_id: tenant, bogus: 1 })).status, 400);
  assert.equal((await control(t.urls, "DELETE", `/rows/actionable_items/${id}`)).status, 204);
  assert.equal((await control(t.urls, "GET", `/rows/actionable_items/${id}`)).status, 404);
  // A data text sent as it is, as a faulty service would: the service's table is left alone.
  assert.equal((await control(t.urls, "PUT", `/rows/actionable_items/${id}/data`, { tenant_id: tenant, data: "{pas du JSON" })).status, 204);
  assert.equal((await control(t.urls, "GET", `/rows/actionable_items/${id}`)).status, 404);
  assert.equal((await control(t.urls, "PUT", `/rows/actionable_items/${id}/data`, { tenant_id: tenant })).status, 400);
});

test("reset reseeds and ends every session; browser requests are refused", async () => {
  const reset = await control(t.urls, "POST", "/reset");
  assert.equal(reset.status, 200);
  assert.equal((await config()).status, 401);
  token = await signIn(t.urls, claire);
  assert.equal((await config()).status, 200);
  const fromPage = await call("POST", `${t.urls.control}/reset`, { headers: { origin: "tavrin://localhost" } });
  assert.equal(fromPage.status, 403);
});

test("a revoked session is refused at once, and the journal says under which account each write came", async () => {
  const mine = await signIn(t.urls, marc);
  await control(t.urls, "DELETE", "/received");
  const path = "/api/v1/items/journal-probe/status";
  const change = (as: string) => call("PATCH", `${t.urls.api}${path}`, { token: as, body: { status: "IN_PROGRESS" } });
  await change(mine);
  assert.equal((await control(t.urls, "POST", "/sessions/revoke", { email: marc })).json.revoked, 1);
  assert.equal((await change(mine)).status, 401);
  assert.equal((await config()).status, 200, "another account's session lives on");
  assert.deepEqual((await control(t.urls, "GET", `/received?path=${encodeURIComponent(path)}`)).json, [
    { method: "PATCH", path, email: marc, status: 404 },
    { method: "PATCH", path, email: null, status: 401 },
  ]);
});
