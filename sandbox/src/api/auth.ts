import type { IncomingMessage } from "node:http";
import type { Db } from "../db/open.js";
import { authenticate } from "../identity/repo.js";
import { ApiFailure, type ApiUser } from "./context.js";

/** The caller behind the bearer token, checked against the identity server's live sessions. */
export function requireUser(db: Db, req: IncomingMessage): ApiUser {
  const bearer = /^bearer\s+(\S+)$/i.exec(req.headers.authorization ?? "");
  const user = bearer ? authenticate(db, bearer[1]) : null;
  if (!user) throw new ApiFailure(401, "Session invalide ou expirée : reconnectez-vous");
  if (!user.tenantId) throw new ApiFailure(403, "Aucune organisation n’est associée à ce compte");
  return { id: user.id, email: user.email, tenantId: user.tenantId, roles: user.roles };
}
