import type { IncomingMessage } from "node:http";
import { sendJson } from "../util/http.js";
import { boundaryOf, MultipartError, parseMultipart, readUpload, type FormPart } from "../util/multipart.js";
import { ApiFailure, badRequest, type ApiRoute } from "./context.js";
import { decodeText, quoted, readTable, type ImportReport } from "../import/table.js";
import { contactColumns, importContacts } from "../import/contacts.js";
import { importLeases, leaseColumns } from "../import/leases.js";
import { fileImports } from "../import/files.js";

/** The parts of a multipart request; a body that is not such a form, or too large, is refused in French. */
async function formParts(req: IncomingMessage): Promise<FormPart[]> {
  const boundary = boundaryOf(req.headers["content-type"]);
  if (!boundary) throw badRequest("Envoyez un formulaire multipart/form-data");
  try {
    return parseMultipart(await readUpload(req), boundary);
  } catch (e) {
    if (e instanceof MultipartError) throw new ApiFailure(e.status, e.message);
    throw e;
  }
}

export const importRoutes = (): ApiRoute[] => [
  {
    method: "POST", path: "/api/v1/import/csv",
    handler: async ({ req, res, env, user }) => {
      const parts = await formParts(req);
      const kind = parts.find((p) => p.name === "kind" && p.filename === undefined)?.data.toString("utf8").trim();
      const file = parts.find((p) => p.name === "file" && p.filename !== undefined);
      if (kind !== "contacts" && kind !== "leases") throw badRequest(`Type d’import inconnu : ${kind === undefined ? "(absent)" : quoted(kind)} (contacts ou leases)`);
      if (!file) throw badRequest("Aucun fichier reçu");
      const text = decodeText(file.data);
      const report: ImportReport = kind === "contacts"
        ? importContacts(env.db, user.tenantId, readTable(text, contactColumns))
        : importLeases(env.db, user.tenantId, readTable(text, leaseColumns));
      sendJson(res, 200, report);
    },
  },
  {
    method: "POST", path: "/api/v1/import",
    handler: async ({ req, res, env, user }) => {
      const files = (await formParts(req)).filter((p) => p.name === "files" && p.filename !== undefined);
      if (files.length === 0) throw badRequest("Aucun fichier reçu");
      const { jobs, refused } = fileImports(env.db, user.tenantId, files);
      const refusals = refused.map((r) => `${r.name} (${r.reason})`).join(", ");
      if (jobs.length === 0) throw badRequest(`Aucun fichier accepté : ${refusals}`);
      const message = refused.length === 0 ? "analyse antivirus en cours" : `analyse antivirus en cours ; refusés : ${refusals}`;
      sendJson(res, 202, { upload_jobs: jobs, message });
    },
  },
];
