import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { defaultPaths } from "../config.js";
import { openDatabase } from "../db/open.js";
import { largeOrganisation, demoPassword } from "./organisations.js";
import { organisationId, seedOrganisation } from "./organisation.js";

/** Adds (or replaces) the benchmark organisation with many feed items; the services may be running. */
function main(): void {
  const { values } = parseArgs({ options: { items: { type: "string", default: "50000" }, state: { type: "string" } } });
  const items = Number(values.items);
  if (!Number.isInteger(items) || items < 1) throw new Error("--items must be a positive integer");
  const state = values.state ?? defaultPaths().state;
  const db = openDatabase(path.join(state, "data", "sandbox.db"));
  const org = largeOrganisation(items);
  const exists = db.prepare("SELECT 1 FROM organisations WHERE id = ?").get(organisationId(org));
  if (exists) {
    console.error(`${org.name} already exists: run scripts/sandbox --reset first to seed it again`);
    process.exit(1);
  }
  // Random ids scatter the inserts over the indexes: keep the whole working set in memory.
  db.pragma("cache_size = -524288");
  const started = Date.now();
  seedOrganisation(db, org, { events: false, attachments: false, onProgress: (n) => console.log(`  ${n} items`) });
  db.close();
  console.log(`seeded ${org.name}: ${items} items in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.log(`sign in as ${org.users[0].email} / ${demoPassword}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
