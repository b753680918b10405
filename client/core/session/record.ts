/** The signed-in user as the identity server describes them, with their session token. */
export interface SessionRecord {
  userId: string;
  tenantId: string;
  email: string;
  roles: string[];
  /** Stored, never consulted. */
  expiresAt: string;
  token: string;
}

/** Whether `a` and `b` say the same of the session, member by member. */
export function sameSessionRecord(a: SessionRecord, b: SessionRecord): boolean {
  return (
    a.userId === b.userId &&
    a.tenantId === b.tenantId &&
    a.email === b.email &&
    a.expiresAt === b.expiresAt &&
    a.token === b.token &&
    a.roles.length === b.roles.length &&
    a.roles.every((role, i) => role === b.roles[i])
  );
}

export type SessionState = { status: 'loading' } | { status: 'anon' } | { status: 'authed'; session: SessionRecord };

/** What modules may know of the signed-in user: no token, no expiry. */
export type PublicSessionState =
  | { status: 'loading' }
  | { status: 'anon' }
  | { status: 'authed'; session: Pick<SessionRecord, 'userId' | 'tenantId' | 'email' | 'roles'> };

function member(value: unknown, name: string): unknown {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[name] : undefined;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Build the record from the identity server's session object and the token that goes with it. */
export function recordFromSession(session: unknown, token: string): SessionRecord {
  const identity = member(session, 'identity');
  const metadata = member(identity, 'metadata_public');
  const roles = member(metadata, 'roles');
  return {
    userId: text(member(identity, 'id')),
    tenantId: text(member(metadata, 'tenant_id')),
    email: text(member(member(identity, 'traits'), 'email')),
    roles: Array.isArray(roles) ? roles.filter((role): role is string => typeof role === 'string') : [],
    expiresAt: text(member(session, 'expires_at')),
    token,
  };
}
