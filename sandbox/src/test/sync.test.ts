import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { deserialize } from "bson";
import { startTestSandbox, signIn, call, control, claire, sleep, type Json, type TestSandbox } from "./harness.js";
import { Replica, WsSyncClient } from "./sync-client.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";
import { requestNFrame } from "../sync/rsocket.js";

let t: TestSandbox;
let sessionToken: string;
const martin = organisationId(demoOrganisations[0]);

before(async () => {
  t = await startTestSandbox();
  sessionToken = await signIn(t.urls, claire);
});
after(() => t.stop());

const syncToken = async () => (await call("GET", `${t.urls.api}/api/v1/sync/token`, { token: sessionToken })).json.token as string;
const firstRequest = (clientId: string) => new Replica().request(clientId);

test("a scripted client replays a whole session: checkpoint, data, upload, write checkpoint, removal, reconnect", async () => {
  const clientId = "6f1d2a8e-3c4b-4e5f-9a0b-1c2d3e4f5a6b";
  const replica = new Replica();
  const client = new WsSyncClient(t.urls.sync, await syncToken(), replica.request(clientId));
  try {
    const first = await client.syncUntilComplete(replica);
    assert.ok("token_expires_in" in first[0], "token lifetime comes first");
    assert.ok(first[1].checkpoint, "then the checkpoint");
    const items = () => replica.table("actionable_items");
    assert.equal(items().size, demoOrganisations[0].items);
    for (const table of ["actionable_items", "events", "leases", "rent_payments"]) {
      assert.ok(replica.table(table).size > 0, `${table} synced`);
      assert.ok([...replica.table(table).values()].every((r) => r.tenant_id === martin), `${table} holds only the caller's organisation`);
    }
    assert.deepEqual(replica.tables(), ["actionable_items", "events", "leases", "rent_payments"]);
    const [id, item] = [...items()].find(([, r]) => r.status !== "DONE")!;
    assert.deepEqual(Object.keys(item).sort(), [
      "ai_draft_reply", "ai_summary", "assigned_to", "category", "created_at", "enriched_at", "priority", "raw_body",
      "sender_email", "sender_name", "sender_phone", "snoozed_until", "source_event_id", "status", "tenant_id", "title", "updated_at",
    ]);

    // The upload pass: the intent's API call, then the write checkpoint the client asks for.
    assert.equal((await call("PATCH", `${t.urls.api}/api/v1/items/${id}/status`, { token: sessionToken, body: { status: "DONE" } })).status, 200);
    const wc = await call("GET", `${t.urls.sync}/write-checkpoint2.json?client_id=${clientId}`, { headers: { authorization: `Token ${await syncToken()}` } });
    assert.equal(wc.status, 200);
    const wanted = Number(wc.json.data.write_checkpoint);
    let diffWc = -1;
    while (diffWc < wanted) {
      const lines = await client.syncUntilComplete(replica);
      const diff = lines.find((l) => l.checkpoint_diff)?.checkpoint_diff;
      if (diff?.write_checkpoint) diffWc = Number(diff.write_checkpoint);
    }
    assert.equal(items().get(id)?.status, "DONE", "the change is in the replica when the write checkpoint is applied");
    assert.ok([...replica.table("events").values()].some((e) => e.type === "ITEM_STATUS_CHANGED" && e.entity_id === id));

    assert.equal((await control(t.urls, "DELETE", `/rows/actionable_items/${id}`)).status, 204);
    await client.syncUntilComplete(replica);
    assert.equal(replica.table("actionable_items").has(id), false, "the removed row leaves the replica");
    client.close();

    // Reconnecting from the applied checkpoint sends no old data and keeps the write checkpoint.
    const again = new WsSyncClient(t.urls.sync, await syncToken(), replica.request(clientId));
    const lines = await again.syncUntilComplete(replica);
    assert.equal(lines.find((l) => l.checkpoint)?.checkpoint.write_checkpoint, String(wanted));
    assert.equal(lines.filter((l) => l.data).length, 0);
    again.close();
  } finally {
    client.close();
  }
});

test("a dropped stream loses the connection where a checkpoint would complete, once", async () => {
  await control(t.urls, "POST", "/faults", { service: "sync", path: "/sync/stream", kind: "drop" });
  const replica = new Replica();
  const dropped = new WsSyncClient(t.urls.sync, await syncToken(), replica.request("dropped"));
  const seen: Record<string, Json>[] = [];
  for (let e = await dropped.next(); "line" in e; e = await dropped.next()) {
    seen.push(e.line);
    replica.apply(e.line);
  }
  assert.ok(seen.some((l) => l.checkpoint) && seen.some((l) => l.data), `the checkpoint and its data came: ${JSON.stringify(seen).slice(0, 300)}`);
  assert.equal(seen.some((l) => l.checkpoint_complete), false);
  assert.equal(replica.applied, null, "nothing was complete");
  dropped.close();

  const again = new WsSyncClient(t.urls.sync, await syncToken(), new Replica().request("dropped"));
  try {
    const lines = await again.syncUntilComplete(new Replica());
    assert.ok(lines.some((l) => l.checkpoint_complete));
  } finally {
    again.close();
  }
});

test("the service keeps to the client's request-N window", async () => {
  const client = new WsSyncClient(t.urls.sync, await syncToken(), firstRequest("n-window"), { initialN: 2, autoRequest: false });
  try {
    await client.next();
    await client.next();
    await sleep(300);
    assert.equal(client.pending(), 0, "nothing beyond the window");
    client.ws.send(requestNFrame(1, 1));
    assert.ok("line" in (await client.next()));
  } finally {
    client.close();
  }
});

/**
 * The token with the first character of its signature changed. Not the last: that one also
 * carries the encoding's two spare bits, so changing only those leaves the signature as it was.
 */
function tamperedSignature(token: string): string {
  const at = token.lastIndexOf(".") + 1;
  return token.slice(0, at) + (token[at] === "A" ? "B" : "A") + token.slice(at + 1);
}

test("refused credentials end the stream with the authorization error", async () => {
  for (const token of ["not-a-token", tamperedSignature(await syncToken())]) {
    const client = new WsSyncClient(t.urls.sync, token, firstRequest("bad-token"));
    const e = await client.next();
    assert.deepEqual(e, { error: "[PSYNC_S2101] Authorization failed", code: 0x201 });
    client.close();
  }
  const http = await call("POST", `${t.urls.sync}/sync/stream`, { body: firstRequest("x"), headers: { authorization: "Token nope" } });
  assert.equal(http.status, 401);
});

test("a malformed frame ends the connection with an error frame", async () => {
  const client = new WsSyncClient(t.urls.sync, await syncToken(), firstRequest("garbage"));
  await client.next();
  client.ws.send(Buffer.from([0, 0, 0, 1, 0x20]));
  let e = await client.next();
  while ("line" in e) e = await client.next();
  assert.deepEqual(e, { error: "truncated frame", code: 0x204 });
  client.close();
});

test("a token running out is announced and closes the stream", async () => {
  await control(t.urls, "POST", "/lifetimes", { sync_token_seconds: 2 });
  try {
    const client = new WsSyncClient(t.urls.sync, await syncToken(), firstRequest("expiring"));
    const first = await client.next();
    assert.ok("line" in first && first.line.token_expires_in <= 2);
    let last: unknown;
    for (let e = await client.next(); !("complete" in e); e = await client.next(4000)) last = "line" in e ? e.line : e;
    assert.deepEqual(last, { token_expires_in: 0 });
    client.close();
  } finally {
    await control(t.urls, "DELETE", "/lifetimes");
  }
});

test("HTTP streaming serves NDJSON or BSON by the Accept header", async () => {
  const token = await syncToken();
  for (const [accept, type] of [
    ["application/vnd.powersync.bson-stream;q=0.9,application/x-ndjson;q=0.8", "application/vnd.powersync.bson-stream"],
    ["application/x-ndjson", "application/x-ndjson"],
  ]) {
    const abort = new AbortController();
    const res = await fetch(`${t.urls.sync}/sync/stream`, {
      method: "POST", signal: abort.signal, body: JSON.stringify(firstRequest("http")),
      headers: { "content-type": "application/json", authorization: `Token ${token}`, accept },
    });
    assert.equal(res.headers.get("content-type"), type);
    const replica = new Replica();
    let buffer = Buffer.alloc(0);
    const reader = res.body!.getReader();
    while (!replica.applied) {
      const { value, done } = await reader.read();
      assert.ok(!done, "stream stays open");
      buffer = Buffer.concat([buffer, Buffer.from(value)]);
      for (;;) {
        let line: Record<string, unknown> | null = null;
        if (type.includes("bson") && buffer.length >= 4 && buffer.length >= buffer.readInt32LE(0)) {
          const size = buffer.readInt32LE(0);
          line = deserialize(buffer.subarray(0, size));
          buffer = buffer.subarray(size);
        } else if (!type.includes("bson") && buffer.includes(10)) {
          const end = buffer.indexOf(10);
          line = JSON.parse(buffer.subarray(0, end).toString());
          buffer = buffer.subarray(end + 1);
        }
        if (!line) break;
        replica.apply(line);
      }
    }
    const stored = t.db.prepare("SELECT count(*) AS n FROM actionable_items WHERE tenant_id = ?").get(martin) as { n: number };
    assert.equal(replica.table("actionable_items").size, stored.n);
    abort.abort();
  }
});

test("CORS admits the app origin only, on the stream and on write checkpoints", async () => {
  const preflight = (origin: string) => call("OPTIONS", `${t.urls.sync}/write-checkpoint2.json`, {
    headers: { origin, "access-control-request-method": "GET", "access-control-request-headers": "authorization,x-user-agent" },
  });
  const ok = await preflight("tavrin://localhost");
  assert.equal(ok.status, 204);
  assert.equal(ok.headers.get("access-control-allow-origin"), "tavrin://localhost");
  assert.equal(ok.headers.get("access-control-allow-headers"), "authorization,content-type,x-user-agent");
  const foreign = await preflight("https://evil.example");
  assert.equal(foreign.headers.get("access-control-allow-origin"), null);
  const client = new WsSyncClient(t.urls.sync, await syncToken(), firstRequest("o"), { origin: "https://evil.example" });
  assert.deepEqual(await client.next(), { closed: true });
});

test("a reset renames the bucket: connected clients are ended and drop the old rows", async () => {
  const replica = new Replica();
  const client = new WsSyncClient(t.urls.sync, await syncToken(), firstRequest("reset"));
  await client.syncUntilComplete(replica);
  const oldBucket = [...replica.sums.keys()][0];
  const token = await syncToken();
  await control(t.urls, "POST", "/reset");
  let e = await client.next();
  while ("line" in e) e = await client.next();
  assert.ok("complete" in e);
  client.close();
  const again = new WsSyncClient(t.urls.sync, token, replica.request("reset"));
  await again.syncUntilComplete(replica);
  assert.ok(!replica.sums.has(oldBucket));
  assert.equal(replica.table("actionable_items").size, demoOrganisations[0].items);
  again.close();
  sessionToken = await signIn(t.urls, claire);
});
