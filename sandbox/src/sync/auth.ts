import type { Db } from "../db/open.js";
import { secret } from "../db/open.js";
import { verifySyncToken, type SyncClaims } from "./token.js";

/** Checks "Token <jwt>" (or "Bearer <jwt>") as the sync client sends it. */
export function authorize(db: Db, header: string | undefined): SyncClaims | null {
  const match = /^(?:token|bearer)\s+(\S+)$/i.exec(header ?? "");
  return match ? verifySyncToken(secret(db, "sync_token_secret"), match[1]) : null;
}

export const authorizationFailed = "[PSYNC_S2101] Authorization failed";
