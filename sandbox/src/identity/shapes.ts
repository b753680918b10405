import type { FlowRow, IdentityRow, SessionRow, Device } from "./repo.js";
import { nameUuid } from "../util/ids.js";
import { rfc3339 } from "../util/time.js";

export interface UiText { id: number; text: string; type: "error" | "info"; context?: Record<string, unknown> }

export interface FlowProblems {
  identifier?: string;          // the submitted identifier, echoed into its node
  messages?: UiText[];          // flow-wide messages
  nodeMessages?: { identifier?: UiText[]; password?: UiText[] };
}

const t = (iso: string) => rfc3339(new Date(iso));

function inputNode(group: string, name: string, type: string, extra: Record<string, unknown>, messages: UiText[] = [], label?: UiText) {
  return {
    type: "input",
    group,
    attributes: { name, type, ...extra, disabled: false, node_type: "input" },
    messages,
    meta: label ? { label } : {},
  };
}

export function flowJson(flow: FlowRow, publicUrl: string, problems: FlowProblems = {}) {
  const nodes = [
    inputNode("default", "csrf_token", "hidden", { value: "", required: true }),
    inputNode("default", "identifier", "text", { value: problems.identifier ?? "", required: true, autocomplete: "username" },
      problems.nodeMessages?.identifier, { id: 1070002, text: "E-Mail", type: "info" }),
    inputNode("password", "password", "password", { required: true, autocomplete: "current-password" },
      problems.nodeMessages?.password, { id: 1070001, text: "Password", type: "info" }),
    inputNode("password", "method", "submit", { value: "password" }, [], { id: 1010022, text: "Sign in with password", type: "info" }),
  ];
  return {
    id: flow.id,
    organization_id: null,
    type: "api",
    expires_at: t(flow.expires_at),
    issued_at: t(flow.issued_at),
    request_url: flow.request_url,
    ui: {
      action: `${publicUrl}/self-service/login?flow=${flow.id}`,
      method: "POST",
      nodes,
      ...(problems.messages?.length ? { messages: problems.messages } : {}),
    },
    created_at: t(flow.issued_at),
    updated_at: t(flow.issued_at),
    refresh: false,
    requested_aal: "aal1",
    state: "choose_method",
  };
}

function identityJson(identity: IdentityRow, publicUrl: string) {
  const traits = JSON.parse(identity.traits) as { email?: string };
  const created = t(identity.created_at), updated = t(identity.updated_at);
  const email = traits.email ?? identity.email;
  return {
    id: identity.id,
    schema_id: "default",
    schema_url: `${publicUrl}/schemas/ZGVmYXVsdA`,
    state: identity.state,
    state_changed_at: t(identity.state_changed_at),
    traits,
    verifiable_addresses: [{
      id: nameUuid(`verifiable:${identity.id}`), value: email, verified: false, via: "email", status: "pending",
      created_at: created, updated_at: updated,
    }],
    recovery_addresses: [{ id: nameUuid(`recovery:${identity.id}`), value: email, via: "email", created_at: created, updated_at: updated }],
    metadata_public: identity.metadata_public ? JSON.parse(identity.metadata_public) : null,
    created_at: created,
    updated_at: updated,
    organization_id: null,
  };
}

export function sessionJson(session: SessionRow, identity: IdentityRow, publicUrl: string) {
  const device = JSON.parse(session.device) as Device;
  return {
    id: session.id,
    active: session.active === 1 && new Date(session.expires_at) > new Date(),
    expires_at: t(session.expires_at),
    authenticated_at: t(session.authenticated_at),
    authenticator_assurance_level: "aal1",
    authentication_methods: [{ method: "password", aal: "aal1", completed_at: t(session.authenticated_at) }],
    issued_at: t(session.issued_at),
    identity: identityJson(identity, publicUrl),
    devices: [device],
  };
}
