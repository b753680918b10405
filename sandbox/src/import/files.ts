import type { Db } from "../db/open.js";
import { uuid } from "../util/ids.js";
import { archiveHeadBytes, isArchive } from "../upload/archive.js";
import type { FormPart } from "../upload/form.js";
import { cleanFileName } from "../upload/names.js";

/** The folder imported files are filed in. */
export const importFolder = "Imports";

/** A file name fit to store (see cleanFileName), "fichier" when nothing is left of it. */
export function cleanName(filename: string | undefined): string {
  return cleanFileName(filename ?? "") || "fichier";
}

/** `name` itself when the folder has no document by that name, else "name (2).ext", "name (3).ext"… */
function freeName(db: Db, tenantId: string, folder: string, name: string): string {
  const taken = db.prepare("SELECT 1 FROM documents WHERE tenant_id = ? AND folder_path = ? AND name = ?");
  const dot = name.lastIndexOf(".");
  const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
  let candidate = name;
  for (let n = 2; taken.get(tenantId, folder, candidate); n++) candidate = `${stem} (${n})${ext}`;
  return candidate;
}

export interface UploadJob { id: string; document_id: string; name: string; path: string; status: string }

export interface Refusal { name: string; reason: string }

/**
 * Files each part as a document of the import folder, pending its virus scan. Archives
 * and empty files are refused one by one; the others are stored in one transaction.
 */
export function fileImports(db: Db, tenantId: string, files: FormPart[]): { jobs: UploadJob[]; refused: Refusal[] } {
  const jobs: UploadJob[] = [], refused: Refusal[] = [];
  db.transaction(() => {
    for (const file of files) {
      const wanted = cleanName(file.filename);
      if (file.content.length === 0) {
        refused.push({ name: wanted, reason: "fichier vide" });
        continue;
      }
      if (isArchive(wanted, file.content.subarray(0, archiveHeadBytes))) {
        refused.push({ name: wanted, reason: "archive refusée" });
        continue;
      }
      const name = freeName(db, tenantId, importFolder, wanted);
      const id = uuid(), at = new Date().toISOString(), path = `${tenantId}/${importFolder}/${name}`;
      db.prepare(`INSERT INTO documents (id, tenant_id, event_id, name, content_type, folder_path, size_bytes, status, path, created_at, updated_at, content)
        VALUES (?, ?, NULL, ?, ?, ?, ?, 'PENDING', ?, ?, ?, ?)`)
        .run(id, tenantId, name, (file.contentType || "application/octet-stream").slice(0, 200), importFolder, file.content.length, path, at, at, file.content);
      jobs.push({ id: uuid(), document_id: id, name, path, status: "PENDING" });
    }
  })();
  return { jobs, refused };
}
