import { createHmac, randomUUID } from "node:crypto";
import type { Env } from "../env.js";
import { secret } from "../db/open.js";
import { sendEmpty, sendJson } from "../util/http.js";
import { ApiFailure, badRequest, notFound, type ApiRoute } from "./context.js";
import { requiredQuery } from "./validate.js";
import type { IncomingMessage } from "node:http";
import { maxFileBytes, type FormLimits, type FormPart } from "../upload/form.js";
import { formParts } from "./form.js";
import { archiveHeadBytes, isArchive } from "../upload/archive.js";
import { cleanFileName, contentTypeOf } from "../upload/names.js";

// A document still being scanned ("PENDING") has no storage key to show: it turns CLEAN
// once the scan time has passed since its upload.
const listed = `id, name, content_type, folder_path, size_bytes, updated_at,
  CASE WHEN status = 'PENDING' AND created_at > @scanning THEN NULL ELSE path END AS path,
  CASE WHEN status <> 'PENDING' THEN status WHEN created_at > @scanning THEN 'PENDING' ELSE 'CLEAN' END AS status, event_id`;

const scanningSince = (env: Env) => new Date(Date.now() - env.lifetimes.scanSeconds * 1000).toISOString();

/** Signature of a download link: the document and the link's end, under the state folder's secret. */
export const linkSignature = (env: Env, documentId: string, expires: number): string =>
  createHmac("sha256", secret(env.db, "download_url_secret")).update(`${documentId}.${expires}`).digest("hex");

// The form around the file: part headers, delimiters and the small text fields.
const formSlack = 64 * 1024;
const uploadLimits: FormLimits = {
  bodyBytes: maxFileBytes + formSlack, fileBytes: maxFileBytes, tooLarge: "Fichier trop volumineux : 50 Mo au plus", fieldBytes: 4096, parts: 16,
};

/** The one file of an upload, named `file`, and the first value of each text field. */
async function uploadForm(req: IncomingMessage): Promise<{ file?: FormPart; fields: Map<string, string> }> {
  const parts = await formParts(req, uploadLimits);
  const files = parts.filter((p) => p.name === "file");
  if (files.some((p) => p.filename === undefined)) throw badRequest("La partie « file » doit être un fichier");
  if (files.length > 1) throw badRequest("Un seul fichier par envoi");
  const fields = new Map<string, string>();
  for (const p of parts) if (p.filename === undefined && !fields.has(p.name)) fields.set(p.name, p.content.toString("utf8"));
  return { file: files[0], fields };
}

interface Found { id: string; scanned: number }

/** The caller's document under `key`; another organisation's answers like a missing one. */
function documentByKey(env: Env, tenantId: string, key: string): Found {
  const doc = env.db.prepare("SELECT id, (status <> 'PENDING' OR created_at <= ?) AS scanned FROM documents WHERE tenant_id = ? AND path = ?")
    .get(scanningSince(env), tenantId, key) as Found | undefined;
  if (!doc) throw notFound("Document introuvable");
  return doc;
}

export const documentRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/documents",
    handler: ({ res, url, env, user }) => {
      const eventId = url.searchParams.get("event_id"), folder = url.searchParams.get("folder");
      const docs = env.db.prepare(`SELECT ${listed} FROM documents WHERE tenant_id = @tenant
        AND (@event IS NULL OR event_id = @event) AND (@folder IS NULL OR folder_path = @folder) ORDER BY updated_at DESC, name, id`)
        .all({ scanning: scanningSince(env), tenant: user.tenantId, event: eventId, folder });
      sendJson(res, 200, docs);
    },
  },
  {
    method: "GET", path: "/api/v1/documents/folders",
    handler: ({ res, env, user }) => {
      const rows = env.db.prepare("SELECT DISTINCT folder_path FROM documents WHERE tenant_id = ? AND folder_path <> ''").all(user.tenantId) as { folder_path: string }[];
      const names = rows.map((r) => r.folder_path).sort((a, b) => a.localeCompare(b, "fr") || (a < b ? -1 : a > b ? 1 : 0));
      sendJson(res, 200, names);
    },
  },
  {
    method: "POST", path: "/api/v1/documents/upload",
    handler: async ({ req, res, env, user }) => {
      const form = await uploadForm(req);
      if (!form.file) throw badRequest("Aucun fichier dans l’envoi (partie « file » manquante)");
      const name = cleanFileName(form.file.filename ?? "");
      if (name === "") throw badRequest("Nom de fichier manquant");
      const { content } = form.file;
      if (content.length === 0) throw badRequest(`Le fichier « ${name} » est vide`);
      if (isArchive(name, content.subarray(0, archiveHeadBytes))) throw new ApiFailure(415, `Les archives ne sont pas acceptées (« ${name} ») : envoyez les fichiers un par un`);
      const folder = [...(form.fields.get("folder") ?? "").trim()].slice(0, 255).join("");
      const id = randomUUID(), now = new Date().toISOString();
      const doc = { id, name, content_type: contentTypeOf(name, form.file.contentType), folder_path: folder, size_bytes: content.length, updated_at: now };
      env.db.prepare(`INSERT INTO documents (id, tenant_id, event_id, name, content_type, folder_path, size_bytes, status, path, created_at, updated_at, content)
        VALUES (?, ?, NULL, ?, ?, ?, ?, 'PENDING', ?, ?, ?, ?)`)
        .run(id, user.tenantId, name, doc.content_type, folder, content.length, `${user.tenantId}/${id}/${name}`, now, now, content);
      sendJson(res, 201, { ...doc, path: null, status: "PENDING" });
    },
  },
  {
    method: "GET", path: "/api/v1/documents/download",
    handler: ({ res, url, env, user }) => {
      const doc = documentByKey(env, user.tenantId, requiredQuery(url, "key"));
      if (!doc.scanned) throw new ApiFailure(409, "Analyse antivirus en cours : réessayez dans quelques secondes");
      const expires = Math.floor(Date.now() / 1000) + env.lifetimes.downloadUrlSeconds;
      const link = `${env.urls.api}/files/${doc.id}?expires=${expires}&signature=${linkSignature(env, doc.id, expires)}`;
      sendJson(res, 200, { url: link, expires_at: new Date(expires * 1000).toISOString() });
    },
  },
  {
    method: "DELETE", path: "/api/v1/documents",
    handler: ({ res, url, env, user }) => {
      const doc = documentByKey(env, user.tenantId, requiredQuery(url, "key"));
      env.db.prepare("DELETE FROM documents WHERE id = ?").run(doc.id);
      sendEmpty(res, 204);
    },
  },
];
