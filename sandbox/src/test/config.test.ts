import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { defaultPaths, deploymentFile, deploymentPorts, repoRoot } from "../config.js";

test("every port, the control port included, comes from the deployment file named by TAVRIN_DEPLOYMENT", () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), "tavrin-deployment-"));
  try {
    const file = path.join(dir, "other.json");
    writeFileSync(file, JSON.stringify({
      apiUrl: "http://127.0.0.1:9570", kratosUrl: "http://127.0.0.1:9571/", powersyncUrl: "http://127.0.0.1:9572",
      updateEndpoint: "https://127.0.0.1:9573/tavrin-downloads/latest/update.json", sandboxControlPort: 9579,
    }));
    assert.equal(deploymentFile({ TAVRIN_DEPLOYMENT: file }), file);
    assert.deepEqual(deploymentPorts(file), { api: 9570, identity: 9571, sync: 9572, updates: 9573, control: 9579 });
    writeFileSync(file, JSON.stringify({ apiUrl: "http://127.0.0.1:9570", kratosUrl: "http://127.0.0.1:9571", powersyncUrl: "http://127.0.0.1:9572", updateEndpoint: "https://127.0.0.1:9573/u.json" }));
    assert.throws(() => deploymentPorts(file), /sandboxControlPort/);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.equal(deploymentFile({}), path.join(repoRoot, "deploy", "sandbox.json"));
  assert.equal(deploymentFile({ TAVRIN_DEPLOYMENT: "deploy/x.json" }), path.join(repoRoot, "deploy", "x.json"));
});

test("a state folder given by TAVRIN_SANDBOX_STATE keeps the data, while the secrets stay those of .sandbox/", () => {
  const secrets = path.join(repoRoot, ".sandbox");
  const mine = defaultPaths({ TAVRIN_SANDBOX_STATE: "/tmp/tavrin-test-state" });
  assert.equal(mine.db, "/tmp/tavrin-test-state/data/sandbox.db");
  assert.equal(mine.updates, "/tmp/tavrin-test-state/updates");
  assert.equal(mine.tls, path.join(secrets, "tls"));
  assert.equal(mine.keys, path.join(secrets, "keys"));
  assert.equal(defaultPaths({}).db, path.join(secrets, "data", "sandbox.db"));
});
