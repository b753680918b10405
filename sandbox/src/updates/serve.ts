import path from "node:path";
import { parseArgs } from "node:util";
import { defaultPaths } from "../config.js";
import { Faults } from "../control/faults.js";
import { updateService } from "./server.js";

// The update server alone, on a free loopback port, for tests that need no other service and
// run beside a whole sandbox on the deployment's ports. Serves what publish.js publishes into
// the same state folder; prints its manifest URL, and ends when its standard input closes.
// Its URLs name the host "localhost", which its certificate also holds: with an authority of
// its own, Schannel (the Windows build's TLS) matches the certificate's DNS names only, never
// its IP addresses.
//   node dist/updates/serve.js --state FOLDER
const { values } = parseArgs({ options: { state: { type: "string" } } });
if (!values.state) {
  console.error("usage: serve.js --state FOLDER");
  process.exit(2);
}
const paths = { ...defaultPaths(), updates: path.join(path.resolve(values.state), "updates") };
const env = { paths, faults: new Faults(), urls: { api: "", identity: "", sync: "", updates: "", control: "" } };
const service = updateService(env);
await service.start(0);
env.urls.updates = `https://localhost:${service.port}`;
console.info(`${env.urls.updates}/tavrin-downloads/latest/update.json`);
process.stdin.resume();
process.stdin.on("end", () => void service.stop().then(() => process.exit(0)));
