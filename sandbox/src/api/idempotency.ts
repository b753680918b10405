import { createHash } from "node:crypto";
import { stmt } from "../db/open.js";
import { ApiFailure, badRequest, type ApiContext } from "./context.js";

const header = "idempotency-key";
const maxKeyLength = 255;
const keptDays = 7;

/**
 * Runs a write at most once per `Idempotency-Key` and organisation, as the real API does for
 * clients that deliver at least once (the offline queue replays a batch after any failure).
 * A request repeating a key gets the first answer again, marked `Idempotent-Replayed: true`,
 * and changes nothing; the key sent with another request (method, path or body) is refused
 * with 422. `apply` runs in the transaction that records the key, so a refusal it raises is
 * not remembered. Without the header the write simply runs.
 */
export function once(ctx: ApiContext, request: unknown, apply: () => unknown): unknown {
  const raw = ctx.req.headers[header];
  if (raw === undefined) return apply();
  if (typeof raw !== "string" || raw.length === 0 || raw.length > maxKeyLength || !/^[\x21-\x7e]+$/.test(raw)) {
    throw badRequest("En-tête Idempotency-Key invalide : 1 à 255 caractères ASCII visibles attendus");
  }
  const { db } = ctx.env;
  const tenant = ctx.user.tenantId;
  const fingerprint = createHash("sha256").update(`${ctx.req.method} ${ctx.url.pathname}\n${JSON.stringify(request)}`).digest("hex");
  return db.transaction(() => {
    const known = stmt(db, "SELECT fingerprint, body FROM idempotency_keys WHERE tenant_id = ? AND key = ?").get(tenant, raw) as
      | { fingerprint: string; body: string }
      | undefined;
    if (known) {
      if (known.fingerprint !== fingerprint) throw new ApiFailure(422, "Cette clé d’idempotence a déjà servi pour une autre requête");
      ctx.res.setHeader("Idempotent-Replayed", "true");
      return JSON.parse(known.body) as unknown;
    }
    const answer = apply();
    const now = new Date();
    stmt(db, "DELETE FROM idempotency_keys WHERE tenant_id = ? AND created_at < ?")
      .run(tenant, new Date(now.getTime() - keptDays * 86400_000).toISOString());
    stmt(db, "INSERT INTO idempotency_keys (tenant_id, key, fingerprint, body, created_at) VALUES (?, ?, ?, ?, ?)")
      .run(tenant, raw, fingerprint, JSON.stringify(answer), now.toISOString());
    return answer;
  })();
}
