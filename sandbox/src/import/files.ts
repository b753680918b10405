import type { Db } from "../db/open.js";
import { uuid } from "../util/ids.js";
import type { FormPart } from "../upload/form.js";

/** The folder imported files are filed in. */
export const importFolder = "Imports";

const archiveNames = /\.(zip|rar|7z|tar|gz|tgz|bz2|tbz2?|xz|txz|zst|lz|lzma|cab|arj|ace|iso|jar|apk)$/i;

// Leading bytes of archive formats, whatever the file is called.
const archiveMagics: [number, number[]][] = [
  [0, [0x50, 0x4b, 0x03, 0x04]], [0, [0x50, 0x4b, 0x05, 0x06]], // zip (and empty zip)
  [0, [0x52, 0x61, 0x72, 0x21, 0x1a, 0x07]], // rar
  [0, [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c]], // 7z
  [0, [0x1f, 0x8b]], // gzip
  [0, [0x42, 0x5a, 0x68]], // bzip2
  [0, [0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00]], // xz
  [0, [0x28, 0xb5, 0x2f, 0xfd]], // zstd
  [0, [0x4d, 0x53, 0x43, 0x46]], // cab
  [257, [0x75, 0x73, 0x74, 0x61, 0x72]], // tar ("ustar")
];

/** Whether a file is an archive, by its name or its first bytes. */
export const isArchive = (name: string, data: Buffer): boolean =>
  archiveNames.test(name) || archiveMagics.some(([at, magic]) => magic.every((byte, i) => data[at + i] === byte));

/** A file name fit to store: its last path segment, without control characters, at most 200 characters. */
export function cleanName(filename: string | undefined): string {
  const base = (filename ?? "").split(/[/\\]/).pop()!.replace(/[\u0000-\u001f\u007f]/g, "").trim();
  return base === "" || base === "." || base === ".." ? "fichier" : base.slice(-200);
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
      if (isArchive(wanted, file.content)) {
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
