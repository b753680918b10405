import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, claire, marc, type TestSandbox } from "./harness.js";
import { catalogue } from "../store/marketplace.js";
import { demoOrganisations, largeOrganisation } from "../seed/organisations.js";

let t: TestSandbox;
const tokens: Record<string, string> = {};
const nadia = "nadia.benali@horizon-syndic.test";
const sophie = "sophie.bernard@martin-immobilier.test";

before(async () => {
  t = await startTestSandbox();
  for (const email of [claire, marc, nadia, sophie]) tokens[email] = await signIn(t.urls, email);
});
after(() => t.stop());

const list = async (as: string) => {
  const r = await call("GET", `${t.urls.api}/api/v1/marketplace/extensions`, { token: tokens[as] });
  assert.equal(r.status, 200);
  return r.json as { id: string; enabled: boolean; can_manage: boolean; requested_scopes?: string[] }[];
};
const enabledIds = async (as: string) => (await list(as)).filter((e) => e.enabled).map((e) => e.id);
const activation = (as: string, id: string, body: unknown) =>
  call("PATCH", `${t.urls.api}/api/v1/marketplace/extensions/${encodeURIComponent(id)}/activation`, { token: tokens[as], body });

test("the catalogue lists every published extension in its order, with the organisation's state and the caller's right", async () => {
  const martin = await list(claire);
  assert.deepEqual(martin.map((e) => e.id), catalogue.map((e) => e.id));
  assert.deepEqual(Object.keys(martin[0]).sort(),
    ["can_manage", "description", "enabled", "id", "is_official", "kind", "name", "requested_scopes", "version"]);
  assert.ok(martin.some((e) => !("requested_scopes" in e)) && martin.some((e) => e.requested_scopes?.length === 0));
  assert.deepEqual(await enabledIds(claire), demoOrganisations[0].extensions);
  assert.deepEqual(await enabledIds(marc), demoOrganisations[1].extensions);
  for (const [email, manage] of [[claire, true], [marc, true], [nadia, false], [sophie, false]] as const) {
    assert.ok((await list(email)).every((e) => e.can_manage === manage), email);
  }
});

test("every extension a seed switches on is published", () => {
  for (const org of [...demoOrganisations, largeOrganisation(0)]) {
    for (const id of org.extensions ?? []) assert.ok(catalogue.some((e) => e.id === id), `${org.key}: ${id}`);
  }
});

test("an administrator switches an extension for their organisation only; repeating a switch changes nothing", async () => {
  assert.equal((await activation(marc, "signature-electronique", { enabled: false })).status, 200);
  assert.equal((await activation(marc, "signature-electronique", { enabled: false })).status, 200);
  assert.deepEqual(await enabledIds(marc), ["acme-astreinte"]);
  assert.deepEqual(await enabledIds(nadia), ["acme-astreinte"], "the organisation's state, whoever asks");
  assert.ok((await enabledIds(claire)).includes("signature-electronique"), "the other organisation keeps its own");

  const on = await activation(marc, "signature-electronique", { enabled: true });
  assert.equal(on.status, 200);
  assert.equal(on.json.enabled, true);
  await activation(marc, "signature-electronique", { enabled: true });
  assert.deepEqual(await enabledIds(marc), ["signature-electronique", "acme-astreinte"]);
});

test("a switch is refused without the admin role, for an unknown extension, and without a boolean", async () => {
  const cases: [string, string, unknown, number, RegExp][] = [
    [nadia, "export-fec", { enabled: true }, 403, /administrateur/],
    [sophie, "signature-electronique", { enabled: false }, 403, /administrateur/],
    [marc, "inconnue", { enabled: true }, 404, /Extension introuvable/],
    [marc, "export-fec", { enabled: "true" }, 400, /enabled/],
    [marc, "export-fec", {}, 400, /enabled/],
    [marc, "export-fec", "[true]", 400, /objet JSON/],
    [marc, "export-fec", "{", 400, /JSON mal formé/],
  ];
  for (const [email, id, body, status, message] of cases) {
    const r = await activation(email, id, body);
    assert.equal(r.status, status, `${email} ${id} ${JSON.stringify(body)}`);
    assert.match(r.json.message, message);
  }
  assert.deepEqual(await enabledIds(marc), demoOrganisations[1].extensions);
  assert.deepEqual(await enabledIds(claire), demoOrganisations[0].extensions);
  const anonymous = await call("PATCH", `${t.urls.api}/api/v1/marketplace/extensions/export-fec/activation`, { body: { enabled: true } });
  assert.equal(anonymous.status, 401);
});
