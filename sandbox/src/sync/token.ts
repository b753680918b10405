import { createHmac, timingSafeEqual } from "node:crypto";

/** Claims of the sync token the business API hands out and the sync service checks. */
export interface SyncClaims { sub: string; tenant_id: string; aud: string; iat: number; exp: number }

export const syncAudience = "tavrin-sync";

const b64url = (data: Buffer | string) => Buffer.from(data).toString("base64url");

/** An HS256 JWT: the API and the sync service share the state folder's secret. */
export function signSyncToken(secret: Buffer, claims: SyncClaims): string {
  const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = b64url(JSON.stringify(claims));
  const sig = createHmac("sha256", secret).update(`${head}.${body}`).digest("base64url");
  return `${head}.${body}.${sig}`;
}

/** The claims of a well-signed, unexpired token for the sync service, or null. */
export function verifySyncToken(secret: Buffer, token: string, now = Date.now()): SyncClaims | null {
  const parts = token.split(".");
  if (parts.length !== 3) return null;
  const expected = createHmac("sha256", secret).update(`${parts[0]}.${parts[1]}`).digest();
  const actual = Buffer.from(parts[2], "base64url");
  if (actual.length !== expected.length || !timingSafeEqual(actual, expected)) return null;
  let claims: SyncClaims;
  try {
    const head = JSON.parse(Buffer.from(parts[0], "base64url").toString("utf8")) as { alg?: string };
    if (head.alg !== "HS256") return null;
    claims = JSON.parse(Buffer.from(parts[1], "base64url").toString("utf8")) as SyncClaims;
  } catch {
    return null;
  }
  if (claims.aud !== syncAudience || typeof claims.sub !== "string" || typeof claims.tenant_id !== "string") return null;
  if (typeof claims.exp !== "number" || claims.exp * 1000 <= now) return null;
  return claims;
}
