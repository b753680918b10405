import type { Db } from "../db/open.js";
import { sendJson } from "../util/http.js";
import type { ApiRoute } from "./context.js";
import { notFound } from "./context.js";

export interface Organisation {
  id: string; name: string; plan: string; email: string; phone: string; timezone: string;
  max_users: number; max_buildings: number; max_storage_gb: number;
}

export function organisation(db: Db, tenantId: string): Organisation {
  const org = db.prepare("SELECT * FROM organisations WHERE id = ?").get(tenantId) as Organisation | undefined;
  if (!org) throw notFound("Organisation introuvable");
  return org;
}

function usage(db: Db, org: Organisation) {
  const count = (sql: string) => (db.prepare(sql).get(org.id) as { n: number }).n;
  const users = count("SELECT count(*) AS n FROM identities WHERE json_extract(metadata_public, '$.tenant_id') = ? AND state = 'active'");
  const buildings = count("SELECT count(*) AS n FROM buildings WHERE tenant_id = ?");
  const bytes = count("SELECT coalesce(sum(size_bytes), 0) AS n FROM documents WHERE tenant_id = ?");
  return {
    users: { used: users, max: org.max_users },
    buildings: { used: buildings, max: org.max_buildings },
    storage_gb: { used: Math.round((bytes / 1e9) * 100) / 100, max: org.max_storage_gb },
  };
}

export const tenantRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/tenant/config",
    handler: ({ res, env, user }) => {
      const { id, name, plan, email, phone, timezone } = organisation(env.db, user.tenantId);
      sendJson(res, 200, { id, name, plan, email, phone, timezone });
    },
  },
  {
    method: "GET", path: "/api/v1/tenant/usage",
    handler: ({ res, env, user }) => sendJson(res, 200, usage(env.db, organisation(env.db, user.tenantId))),
  },
];
