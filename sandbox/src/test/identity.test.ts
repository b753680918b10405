import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { Configuration, FrontendApi, type LoginFlow, type Session } from "@ory/kratos-client";
import { startTestSandbox, call, control, claire, password, sleep, type Json, type TestSandbox } from "./harness.js";
import { organisationId } from "../seed/organisation.js";
import { demoOrganisations } from "../seed/organisations.js";

let t: TestSandbox;
let kratos: FrontendApi;

before(async () => {
  t = await startTestSandbox();
  kratos = new FrontendApi(new Configuration({ basePath: t.urls.identity }));
});
after(() => t.stop());

const rfc3339 = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d*[1-9])?Z$/;

/** The members the contract requires, with their types; the published client only types them. */
function assertFlow(flow: LoginFlow): void {
  assert.match(flow.id, /^[0-9a-f-]{36}$/);
  assert.equal(flow.type, "api");
  assert.equal(flow.state, "choose_method");
  for (const at of [flow.expires_at, flow.issued_at, flow.created_at!, flow.updated_at!]) assert.match(at, rfc3339);
  assert.equal(new Date(flow.expires_at).getTime() - new Date(flow.issued_at).getTime(), 3600_000);
  assert.equal(flow.organization_id, null);
  assert.equal(flow.refresh, false);
  assert.equal(flow.requested_aal, "aal1");
  assert.equal(flow.ui.method, "POST");
  assert.equal(flow.ui.action, `${t.urls.identity}/self-service/login?flow=${flow.id}`);
  assert.deepEqual(flow.ui.nodes.map((n) => (n.attributes as { name: string }).name), ["csrf_token", "identifier", "password", "method"]);
}

function assertSession(session: Session): void {
  assert.equal(session.active, true);
  for (const at of [session.expires_at!, session.authenticated_at!, session.issued_at!]) assert.match(at, rfc3339);
  assert.equal(new Date(session.expires_at!).getTime() - new Date(session.authenticated_at!).getTime(), 24 * 3600_000);
  assert.equal(session.identity!.traits.email, claire);
  assert.deepEqual(session.identity!.metadata_public, { tenant_id: organisationId(demoOrganisations[0]), roles: ["admin", "gestionnaire"] });
  assert.equal(session.identity!.schema_url, `${t.urls.identity}/schemas/ZGVmYXVsdA`);
  assert.equal(session.authentication_methods![0].method, "password");
}

async function refusal<T>(promise: Promise<T>): Promise<{ status: number; data: Json }> {
  try {
    await promise;
  } catch (e) {
    const response = (e as { response?: { status: number; data: unknown } }).response;
    if (response) return { status: response.status, data: response.data };
    throw e;
  }
  throw new Error("expected a refusal");
}

const login = (flow: string, body: Record<string, string>) =>
  kratos.updateLoginFlow({ flow, updateLoginFlowBody: body as never });

test("the published client signs in, checks and signs out through the four calls", async () => {
  const { data: flow } = await kratos.createNativeLoginFlow();
  assertFlow(flow);
  const { data: ok } = await login(flow.id, { method: "password", identifier: `  ${claire.toUpperCase()} `, password });
  assert.match(ok.session_token!, /^ory_st_[A-Za-z0-9]{32}$/);
  assertSession(ok.session);
  assert.equal(ok.continue_with, null);

  const { data: who } = await kratos.toSession({ xSessionToken: ok.session_token });
  assertSession(who);
  const bearer = await call("GET", `${t.urls.identity}/sessions/whoami`, { headers: { authorization: `bEaReR ${ok.session_token}` } });
  assert.equal(bearer.status, 200);
  assert.equal(bearer.headers.get("content-type"), "application/json; charset=utf-8");

  const again = await refusal(kratos.createNativeLoginFlow({ xSessionToken: ok.session_token }));
  assert.equal(again.status, 400);
  assert.equal(again.data.error.id, "session_already_available");

  const out = await kratos.performNativeLogout({ performNativeLogoutBody: { session_token: ok.session_token! } });
  assert.equal(out.status, 204);
  assert.equal((await refusal(kratos.toSession({ xSessionToken: ok.session_token }))).status, 401);
  assert.equal((await kratos.performNativeLogout({ performNativeLogoutBody: { session_token: ok.session_token! } })).status, 204, "again after revocation");
});

test("refused logins answer the same flow with the server's messages", async () => {
  const { data: flow } = await kratos.createNativeLoginFlow();
  const cases: [Record<string, string>, (d: Json) => void][] = [
    [{ method: "password", identifier: claire, password: "wrong" }, (d) => assert.equal(d.ui.messages[0].id, 4000006)],
    [{ method: "password", identifier: "nobody@nowhere.test", password }, (d) => assert.equal(d.ui.messages[0].id, 4000006)],
    [{ method: "password", identifier: claire, password: "" }, (d) => {
      assert.equal(d.ui.messages, undefined);
      assert.deepEqual(d.ui.nodes[2].messages[0], { id: 4000002, text: "Property password is missing.", type: "error", context: { property: "password" } });
    }],
    [{ method: "totp", identifier: claire, password }, (d) => assert.equal(d.ui.messages[0].id, 4010002)],
    [{ identifier: claire, password }, (d) => assert.equal(d.ui.messages[0].id, 4010002)],
  ];
  for (const [body, check] of cases) {
    const r = await refusal(login(flow.id, body));
    assert.equal(r.status, 400, JSON.stringify(body));
    assert.equal(r.data.id, flow.id);
    assert.equal(r.data.ui.nodes[1].attributes.value, body.identifier);
    assert.equal(r.data.ui.nodes[2].attributes.value, undefined, "the password is never echoed");
    check(r.data);
  }
});

test("flow and session errors keep the server's envelopes", async () => {
  const unknown = await refusal(login("2f5d6d7e-0000-4000-8000-000000000000", { method: "password", identifier: claire, password }));
  assert.deepEqual(unknown, { status: 404, data: { error: { code: 404, status: "Not Found", message: "Unable to locate the resource" } } });
  const malformed = await call("POST", `${t.urls.identity}/self-service/login?flow=nope`, { body: {} });
  assert.equal(malformed.status, 400);
  assert.equal(malformed.json.error.reason, "The flow query parameter is missing or malformed.");
  assert.equal(malformed.headers.get("content-type"), "application/json");
  const disabled = await refusal(login((await kratos.createNativeLoginFlow()).data.id, { method: "password", identifier: "ancien.collaborateur@martin-immobilier.test", password }));
  assert.equal(disabled.status, 401);
  assert.equal(disabled.data.error.message, "identity is disabled");
  assert.equal((await refusal(kratos.performNativeLogout({ performNativeLogoutBody: { session_token: "ory_st_unknown" } }))).status, 403);
  assert.equal((await call("DELETE", `${t.urls.identity}/self-service/logout/api`, { body: {} })).status, 403);
  assert.equal((await call("DELETE", `${t.urls.identity}/self-service/logout/api`, { body: "{nope" })).status, 400);
  const none = await call("GET", `${t.urls.identity}/sessions/whoami`);
  assert.deepEqual(none.json, { error: { code: 401, status: "Unauthorized", reason: "No valid session credentials found in the request.", message: "The request could not be authorized" } });
});

test("shortened lifetimes expire flows and sessions", async () => {
  await control(t.urls, "POST", "/lifetimes", { flow_seconds: 1, session_seconds: 1 });
  try {
    const { data: flow } = await kratos.createNativeLoginFlow();
    const { data: ok } = await login(flow.id, { method: "password", identifier: claire, password });
    await sleep(1100);
    assert.equal((await refusal(kratos.toSession({ xSessionToken: ok.session_token }))).status, 401);
    assert.equal((await call("GET", `${t.urls.api}/api/v1/tenant/config`, { token: ok.session_token })).status, 401);
    const gone = await refusal(login(flow.id, { method: "password", identifier: claire, password }));
    assert.equal(gone.status, 410);
    assert.equal(gone.data.error.id, "self_service_flow_expired");
    assert.match(gone.data.use_flow_id, /^[0-9a-f-]{36}$/);
    assert.ok(gone.data.since > 0);
  } finally {
    await control(t.urls, "DELETE", "/lifetimes");
  }
});
