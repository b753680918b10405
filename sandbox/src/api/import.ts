import { sendJson } from "../util/http.js";
import { maxFileBytes, type FormLimits } from "../upload/form.js";
import { badRequest, type ApiRoute } from "./context.js";
import { formParts } from "./form.js";
import { decodeText, quoted, readTable, type ImportReport } from "../import/table.js";
import { contactColumns, importContacts } from "../import/contacts.js";
import { importLeases, leaseColumns } from "../import/leases.js";
import { fileImports } from "../import/files.js";

// The whole form within 50 MB, with as many files as a batch may hold.
const importLimits: FormLimits = {
  bodyBytes: maxFileBytes, fileBytes: maxFileBytes, tooLarge: "Envoi trop volumineux : 50 Mo au maximum", fieldBytes: 4096, parts: 1000,
};

export const importRoutes = (): ApiRoute[] => [
  {
    method: "POST", path: "/api/v1/import/csv",
    handler: async ({ req, res, env, user }) => {
      const parts = await formParts(req, importLimits);
      const kind = parts.find((p) => p.name === "kind" && p.filename === undefined)?.content.toString("utf8").trim();
      const file = parts.find((p) => p.name === "file" && p.filename !== undefined);
      if (kind !== "contacts" && kind !== "leases") throw badRequest(`Type d’import inconnu : ${kind === undefined ? "(absent)" : quoted(kind)} (contacts ou leases)`);
      if (!file) throw badRequest("Aucun fichier reçu");
      const text = decodeText(file.content);
      const report: ImportReport = kind === "contacts"
        ? importContacts(env.db, user.tenantId, readTable(text, contactColumns))
        : importLeases(env.db, user.tenantId, readTable(text, leaseColumns));
      sendJson(res, 200, report);
    },
  },
  {
    method: "POST", path: "/api/v1/import",
    handler: async ({ req, res, env, user }) => {
      const files = (await formParts(req, importLimits)).filter((p) => p.name === "files" && p.filename !== undefined);
      if (files.length === 0) throw badRequest("Aucun fichier reçu");
      const { jobs, refused } = fileImports(env.db, user.tenantId, files);
      const refusals = refused.map((r) => `${r.name} (${r.reason})`).join(", ");
      if (jobs.length === 0) throw badRequest(`Aucun fichier accepté : ${refusals}`);
      const message = refused.length === 0 ? "analyse antivirus en cours" : `analyse antivirus en cours ; refusés : ${refusals}`;
      sendJson(res, 202, { upload_jobs: jobs, message });
    },
  },
];
