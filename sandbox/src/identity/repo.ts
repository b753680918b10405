import type { Db } from "../db/open.js";
import { sha256Hex, uuid, randomAlphanumerics } from "../util/ids.js";
import { addSeconds } from "../util/time.js";

export interface IdentityRow {
  id: string; email: string; traits: string; password_hash: string; metadata_public: string | null;
  state: string; created_at: string; updated_at: string; state_changed_at: string;
}

export interface SessionRow {
  id: string; token_hash: string; identity_id: string; active: number; issued_at: string;
  authenticated_at: string; expires_at: string; device: string;
}

export interface FlowRow { id: string; issued_at: string; expires_at: string; request_url: string }

export interface Device { id: string; ip_address: string; user_agent: string; location: string }

export interface NewIdentity {
  id: string; email: string; passwordHash: string; tenantId: string | null; roles: string[];
  traits?: Record<string, unknown>; state?: "active" | "inactive";
}

export function createIdentity(db: Db, n: NewIdentity): void {
  const now = new Date().toISOString();
  const metadata = n.tenantId === null ? null : JSON.stringify({ tenant_id: n.tenantId, roles: n.roles });
  db.prepare(`INSERT INTO identities (id, email, traits, password_hash, metadata_public, state, created_at, updated_at, state_changed_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`)
    .run(n.id, n.email.trim().toLowerCase(), JSON.stringify(n.traits ?? { email: n.email }), n.passwordHash, metadata,
      n.state ?? "active", now, now, now);
}

export const identityByEmail = (db: Db, identifier: string): IdentityRow | undefined =>
  db.prepare("SELECT * FROM identities WHERE email = ?").get(identifier.trim().toLowerCase()) as IdentityRow | undefined;

export const identityById = (db: Db, id: string): IdentityRow | undefined =>
  db.prepare("SELECT * FROM identities WHERE id = ?").get(id) as IdentityRow | undefined;

export function createFlow(db: Db, lifetimeSeconds: number, requestUrl: string): FlowRow {
  const issued = new Date();
  const flow = { id: uuid(), issued_at: issued.toISOString(), expires_at: addSeconds(issued, lifetimeSeconds).toISOString(), request_url: requestUrl };
  db.prepare("INSERT INTO login_flows (id, issued_at, expires_at, request_url) VALUES (?, ?, ?, ?)")
    .run(flow.id, flow.issued_at, flow.expires_at, flow.request_url);
  // A flow long past its end only needs to be known as expired for a while; then it goes.
  db.prepare("DELETE FROM login_flows WHERE expires_at < ?").run(addSeconds(issued, -86400).toISOString());
  return flow;
}

export const flowById = (db: Db, id: string): FlowRow | undefined =>
  db.prepare("SELECT * FROM login_flows WHERE id = ?").get(id) as FlowRow | undefined;

/** Only the token's hash is stored: a copy of the database does not sign anyone in. */
export function createSession(db: Db, identityId: string, lifetimeSeconds: number, device: Omit<Device, "id">): { token: string; session: SessionRow } {
  const token = `ory_st_${randomAlphanumerics(32)}`;
  const now = new Date();
  const session: SessionRow = {
    id: uuid(), token_hash: sha256Hex(token), identity_id: identityId, active: 1,
    issued_at: now.toISOString(), authenticated_at: now.toISOString(),
    expires_at: addSeconds(now, lifetimeSeconds).toISOString(), device: JSON.stringify({ id: uuid(), ...device }),
  };
  db.prepare(`INSERT INTO sessions (id, token_hash, identity_id, active, issued_at, authenticated_at, expires_at, device)
    VALUES (@id, @token_hash, @identity_id, @active, @issued_at, @authenticated_at, @expires_at, @device)`).run(session);
  return { token, session };
}

export const sessionByToken = (db: Db, token: string): SessionRow | undefined =>
  db.prepare("SELECT * FROM sessions WHERE token_hash = ?").get(sha256Hex(token)) as SessionRow | undefined;

export const isLive = (s: SessionRow, now = new Date()): boolean => s.active === 1 && new Date(s.expires_at) > now;

export function revokeSession(db: Db, id: string): void {
  db.prepare("UPDATE sessions SET active = 0 WHERE id = ?").run(id);
}

/** Ends every session, or those of one e-mail address; answers how many were live. */
export function revokeSessions(db: Db, email?: string): number {
  const where = email === undefined ? "" : " AND identity_id IN (SELECT id FROM identities WHERE email = ?)";
  const args = email === undefined ? [] : [email.trim().toLowerCase()];
  return db.prepare(`UPDATE sessions SET active = 0 WHERE active = 1${where}`).run(...args).changes;
}

export interface AuthenticatedUser { id: string; email: string; tenantId: string | null; roles: string[]; sessionId: string }

/** The live session and active identity behind a session token, or null. */
export function authenticate(db: Db, token: string): AuthenticatedUser | null {
  const session = sessionByToken(db, token);
  if (!session || !isLive(session)) return null;
  const identity = identityById(db, session.identity_id);
  if (!identity || identity.state !== "active") return null;
  const meta = identity.metadata_public ? (JSON.parse(identity.metadata_public) as { tenant_id?: string; roles?: string[] }) : {};
  return { id: identity.id, email: identity.email, tenantId: meta.tenant_id ?? null, roles: meta.roles ?? [], sessionId: session.id };
}
