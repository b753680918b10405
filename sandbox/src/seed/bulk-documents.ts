import { randomUUID } from "node:crypto";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { defaultPaths } from "../config.js";
import { openDatabase } from "../db/open.js";
import { largeOrganisation } from "./organisations.js";
import { organisationId } from "./organisation.js";

/** The folder of the benchmark organisation that holds the many documents. */
export const bulkFolder = "Archives numérisées";

/**
 * Fills one folder of the benchmark organisation (seeded first with large.js) with N small
 * text documents, for the documents listing's benchmark; a folder already that full is left
 * as it is, so the command can run before every benchmark.
 */
function main(): void {
  const { values } = parseArgs({ options: { documents: { type: "string", default: "10000" }, state: { type: "string" } } });
  const wanted = Number(values.documents);
  if (!Number.isInteger(wanted) || wanted < 1) throw new Error("--documents must be a positive integer");
  const db = openDatabase(path.join(values.state ?? defaultPaths().state, "data", "sandbox.db"));
  const tenantId = organisationId(largeOrganisation(1));
  if (!db.prepare("SELECT 1 FROM organisations WHERE id = ?").get(tenantId)) {
    console.error("the benchmark organisation is missing: run dist/seed/large.js first");
    process.exit(1);
  }
  const held = (db.prepare("SELECT count(*) AS n FROM documents WHERE tenant_id = ? AND folder_path = ?").get(tenantId, bulkFolder) as { n: number }).n;
  const insert = db.prepare(`INSERT INTO documents (id, tenant_id, event_id, name, content_type, folder_path, size_bytes, status, path, created_at, updated_at, content)
    VALUES (?, ?, NULL, ?, 'text/plain', ?, ?, 'PROCESSED', ?, ?, ?, ?)`);
  const now = Date.now();
  db.transaction(() => {
    for (let n = held; n < wanted; n++) {
      const id = randomUUID();
      const name = `scan-${String(n + 1).padStart(5, "0")}.txt`;
      const content = Buffer.from(`Pièce numérisée n° ${n + 1}\n`, "utf8");
      const when = new Date(now - n * 60000).toISOString();
      insert.run(id, tenantId, name, bulkFolder, content.length, `${tenantId}/${id}/${name}`, when, when, content);
    }
  })();
  db.close();
  console.info(`${bulkFolder}: ${Math.max(held, wanted)} documents`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
