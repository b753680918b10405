import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { appOrigin, appOrigins } from "../config.js";
import { pieces } from "../api/chat.js";
import { startTestSandbox, signIn, call, claire, marc, control, type TestSandbox } from "./harness.js";

let t: TestSandbox;
let token: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

const chatUrl = () => `${t.urls.api}/api/v1/chat/stream`;
const ask = (question: string, as = token) => ({ token: as, body: { messages: [{ role: "user", content: question }] } });

/** The answer a body of event lines carries, and how many data lines held a piece. */
function read(body: string): { answer: string; pieceCount: number; done: boolean } {
  const data = body.split("\n").filter((l) => l.startsWith("data: ")).map((l) => l.slice(6));
  const json = data.filter((d) => d !== "[DONE]").map((d) => JSON.parse(d) as { content: string });
  return { answer: json.map((j) => j.content).join(""), pieceCount: json.length, done: data.at(-1) === "[DONE]" };
}

test("answers as an event stream sent over time, ending with the end marker", async () => {
  const res = await fetch(chatUrl(), {
    method: "POST", headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
    body: JSON.stringify({ messages: [{ role: "user", content: "Quels incidents sont ouverts ?" }] }),
  });
  assert.equal(res.status, 200);
  assert.match(res.headers.get("content-type") ?? "", /^text\/event-stream/);
  const reader = res.body!.getReader();
  let chunks = 0;
  let body = "";
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks++;
    body += Buffer.from(value).toString("utf8");
  }
  const { answer, pieceCount, done } = read(body);
  assert.ok(done);
  assert.ok(pieceCount > 5 && chunks > 5, "the answer comes in several pieces");
  assert.match(answer, /^Voici ce que je trouve/);
  assert.match(answer, /incidents? ouverts?|Aucun incident/);
});

test("answers from the organisation's own data, counted from the database", async () => {
  const tenantOf = (email: string) => (t.db.prepare(`SELECT json_extract(metadata_public, '$.tenant_id') AS id FROM identities
    WHERE email = ?`).get(email) as { id: string }).id;
  const openIncidents = (tenant: string) => (t.db.prepare(`SELECT title FROM actionable_items WHERE tenant_id = ?
    AND category = 'INCIDENT' AND status NOT IN ('DONE', 'AUTO_CLOSED', 'ARCHIVED') ORDER BY created_at DESC`).all(tenant) as
    { title: string }[]).map((r) => r.title);
  for (const [email, as] of [[claire, token], [marc, await signIn(t.urls, marc)]]) {
    const open = openIncidents(tenantOf(email));
    assert.ok(open.length > 0, "the demo data holds open incidents");
    const { answer } = read((await call("POST", chatUrl(), ask("Des incidents ?", as))).text);
    assert.match(answer, new RegExp(`^${open.length} incidents? ouverts? :$`, "m"), email);
    assert.ok(answer.includes(`– ${open[0]}`), email);
  }
  const summary = read((await call("POST", chatUrl(), ask("Bonjour"))).text).answer;
  for (const topic of [/incident/i, /bail|baux/, /loyer/]) assert.match(summary, topic);
});

test("refuses a request without a valid session token", async () => {
  for (const as of [undefined, "pas-un-jeton"]) {
    const res = await call("POST", chatUrl(), { token: as, body: { messages: [{ role: "user", content: "Q" }] } });
    assert.equal(res.status, 401);
  }
});

test("refuses a malformed body with a French message", async () => {
  for (const body of ["{pas du json", "[]", {}, { messages: [] }, { messages: "Q" }, { messages: [{ role: "system", content: "Q" }] },
    { messages: [{ role: "user", content: 5 }] }, { messages: [{ role: "user", content: "Q" }, { role: "assistant", content: "R" }] }]) {
    const res = await call("POST", chatUrl(), { token, body });
    assert.equal(res.status, 400, JSON.stringify(body));
    assert.match(res.json.message, /invalide|attendu|doit/);
  }
});

test("grants CORS to the app's origin only, preflight included", async () => {
  const preflight = (origin: string) => fetch(chatUrl(), {
    method: "OPTIONS",
    headers: { origin, "access-control-request-method": "POST", "access-control-request-headers": "authorization,content-type" },
  });
  for (const origin of appOrigins) {
    const granted = await preflight(origin);
    assert.equal(granted.status, 204);
    assert.equal(granted.headers.get("access-control-allow-origin"), origin);
    assert.match(granted.headers.get("access-control-allow-headers") ?? "", /authorization/);
  }
  const refused = await preflight("https://ailleurs.test");
  assert.equal(refused.headers.get("access-control-allow-origin"), null);

  const asked = await call("POST", chatUrl(), { ...ask("Q"), headers: { origin: appOrigin } });
  assert.equal(asked.headers.get("access-control-allow-origin"), appOrigin);
  const unsigned = await call("POST", chatUrl(), { body: ask("Q").body, headers: { origin: appOrigin } });
  assert.equal(unsigned.status, 401);
  assert.equal(unsigned.headers.get("access-control-allow-origin"), appOrigin, "the page can read the refusal");
  const other = await call("POST", chatUrl(), { ...ask("Q"), headers: { origin: "https://ailleurs.test" } });
  assert.equal(other.headers.get("access-control-allow-origin"), null);
  // Other endpoints stay for the host's bridge alone.
  const tenant = await call("GET", `${t.urls.api}/api/v1/tenant/config`, { token, headers: { origin: appOrigin } });
  assert.equal(tenant.headers.get("access-control-allow-origin"), null);
});

test("a fault answers 503 to the page, or cuts the stream before its end", async () => {
  assert.equal((await control(t.urls, "POST", "/faults", { service: "api", path: "/api/v1/chat/stream", status: 503 })).status, 201);
  const failed = await call("POST", chatUrl(), { ...ask("Q"), headers: { origin: appOrigin } });
  assert.equal(failed.status, 503);
  assert.equal(failed.headers.get("access-control-allow-origin"), appOrigin);

  assert.equal((await control(t.urls, "POST", "/faults", { service: "api", path: "/api/v1/chat/stream", kind: "cut" })).status, 201);
  await assert.rejects(call("POST", chatUrl(), ask("Q")));
  assert.equal((await call("POST", chatUrl(), ask("Q"))).status, 200, "the fault was used up");
});

test("an answer splits into pieces that join back to it", () => {
  for (const text of ["", "Bonjour", "Deux  mots\n\n– liste\n", " tête"]) assert.equal(pieces(text).join(""), text);
});
