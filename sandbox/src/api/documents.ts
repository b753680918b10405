import { createHmac } from "node:crypto";
import type { Env } from "../env.js";
import { secret } from "../db/open.js";
import { sendJson } from "../util/http.js";
import { notFound, type ApiRoute } from "./context.js";
import { requiredQuery } from "./validate.js";

const listed = "id, name, content_type, folder_path, size_bytes, updated_at, path, status, event_id";

/** Signature of a download link: the document and the link's end, under the state folder's secret. */
export const linkSignature = (env: Env, documentId: string, expires: number): string =>
  createHmac("sha256", secret(env.db, "download_url_secret")).update(`${documentId}.${expires}`).digest("hex");

export const documentRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/documents",
    handler: ({ res, url, env, user }) => {
      const eventId = url.searchParams.get("event_id"), folder = url.searchParams.get("folder");
      const docs = env.db.prepare(`SELECT ${listed} FROM documents WHERE tenant_id = ?
        AND (? IS NULL OR event_id = ?) AND (? IS NULL OR folder_path = ?) ORDER BY updated_at DESC, name`)
        .all(user.tenantId, eventId, eventId, folder, folder);
      sendJson(res, 200, docs);
    },
  },
  {
    method: "GET", path: "/api/v1/documents/download",
    handler: ({ res, url, env, user }) => {
      const key = requiredQuery(url, "key");
      const doc = env.db.prepare("SELECT id FROM documents WHERE tenant_id = ? AND path = ?").get(user.tenantId, key) as { id: string } | undefined;
      if (!doc) throw notFound("Document introuvable");
      const expires = Math.floor(Date.now() / 1000) + env.lifetimes.downloadUrlSeconds;
      const link = `${env.urls.api}/files/${doc.id}?expires=${expires}&signature=${linkSignature(env, doc.id, expires)}`;
      sendJson(res, 200, { url: link, expires_at: new Date(expires * 1000).toISOString() });
    },
  },
];
