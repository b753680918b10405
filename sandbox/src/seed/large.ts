import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { defaultPaths } from "../config.js";
import { openDatabase } from "../db/open.js";
import { largeOrganisation, demoPassword } from "./organisations.js";
import { organisationId, seedOrganisation } from "./organisation.js";

const positive = (text: string, option: string): number => {
  const n = Number(text);
  if (!Number.isInteger(n) || n < 1) throw new Error(`${option} must be a positive integer`);
  return n;
};

/**
 * Adds the benchmark organisation with many feed items and leases (exactly N, spread over
 * its 40 buildings), twelve months of rents and a large directory of contacts; the services
 * may be running.
 */
function main(): void {
  const { values } = parseArgs({ options: { items: { type: "string", default: "50000" }, leases: { type: "string", default: "400" }, contacts: { type: "string", default: "10000" }, state: { type: "string" } } });
  const items = positive(values.items, "--items");
  const leases = positive(values.leases, "--leases");
  const contacts = positive(values.contacts, "--contacts");
  const state = values.state ?? defaultPaths().state;
  const db = openDatabase(path.join(state, "data", "sandbox.db"));
  const org = largeOrganisation(items, leases, contacts);
  const exists = db.prepare("SELECT 1 FROM organisations WHERE id = ?").get(organisationId(org));
  if (exists) {
    console.error(`${org.name} already exists: run scripts/sandbox --reset first to seed it again`);
    process.exit(1);
  }
  // Random ids scatter the inserts over the indexes: keep the whole working set in memory.
  db.pragma("cache_size = -524288");
  const started = Date.now();
  seedOrganisation(db, org, { events: false, attachments: false, onProgress: (n) => console.info(`  ${n} items`) });
  const rents = (db.prepare("SELECT count(*) AS n FROM rent_payments WHERE tenant_id = ?").get(organisationId(org)) as { n: number }).n;
  db.close();
  console.info(`seeded ${org.name}: ${items} items, ${leases} leases, ${rents} rents, ${contacts} contacts in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  console.info(`sign in as ${org.users[0].email} / ${demoPassword}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
