import { existsSync } from "node:fs";
import path from "node:path";
import { parseArgs } from "node:util";
import { defaultPaths, deploymentPorts } from "./config.js";
import { openDatabase } from "./db/open.js";
import { isSeeded, resetData, seedDemo, demoSignIns } from "./seed/demo.js";
import { startSandbox } from "./app.js";

// --allow-origin lets a client served elsewhere (a dev server, a test page) open the sync stream.
const { values } = parseArgs({ options: { reset: { type: "boolean" }, "allow-origin": { type: "string", multiple: true } } });
const paths = defaultPaths();
for (const needed of [path.join(paths.tls, "server.pem"), path.join(paths.keys, "updater.key")]) {
  if (!existsSync(needed)) {
    console.error(`missing ${needed}: run scripts/sandbox-setup first`);
    process.exit(1);
  }
}

const db = openDatabase(paths.db);
if (values.reset) resetData(db);
if (values.reset || !isSeeded(db)) {
  const started = Date.now();
  seedDemo(db);
  console.info(`demo data seeded in ${Date.now() - started} ms`);
}

const sandbox = await startSandbox({ db, paths, ports: deploymentPorts(), extraOrigins: values["allow-origin"] });
const { urls } = sandbox.env;
console.info(`TAVRIN sandbox (state: ${paths.state})
  identity  ${urls.identity}
  api       ${urls.api}
  sync      ${urls.sync}   (WebSocket and HTTP streaming at /sync/stream)
  updates   ${urls.updates}/tavrin-downloads/latest/update.json
  control   ${urls.control}   (loopback only; see sandbox/README.md)`);
for (const org of demoSignIns()) {
  for (const u of org.users) console.info(`Démo : ${u.email} / ${u.password}  — ${org.organisation} (${u.roles.join(", ")})`);
}

let stopping = false;
const shutdown = async () => {
  if (stopping) return;
  stopping = true;
  await sandbox.stop();
  db.close();
  process.exit(0);
};
process.on("SIGINT", shutdown);
process.on("SIGTERM", shutdown);
