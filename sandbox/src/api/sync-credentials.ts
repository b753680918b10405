import { randomBytes } from "node:crypto";
import type { Db } from "../db/open.js";
import { secret } from "../db/open.js";
import { sendJson } from "../util/http.js";
import { signSyncToken, syncAudience } from "../sync/token.js";
import type { ApiRoute } from "./context.js";

/** One random key per user, made on first request and the same ever after (resets keep it). */
function databaseKey(db: Db, userId: string): string {
  db.prepare("INSERT OR IGNORE INTO db_keys (identity_id, key) VALUES (?, ?)").run(userId, randomBytes(32).toString("hex"));
  return (db.prepare("SELECT key FROM db_keys WHERE identity_id = ?").get(userId) as { key: string }).key;
}

export const syncCredentialRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/sync/token",
    handler: ({ res, env, user }) => {
      const iat = Math.floor(Date.now() / 1000);
      const exp = iat + env.lifetimes.syncTokenSeconds;
      const token = signSyncToken(secret(env.db, "sync_token_secret"), { sub: user.id, tenant_id: user.tenantId, aud: syncAudience, iat, exp });
      sendJson(res, 200, { token, endpoint: env.urls.sync, expires_at: new Date(exp * 1000).toISOString() });
    },
  },
  {
    method: "GET", path: "/api/v1/sync/db-key",
    handler: ({ res, env, user }) => sendJson(res, 200, { key: databaseKey(env.db, user.id) }),
  },
];
