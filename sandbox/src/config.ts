import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

/** The repository root: dist/ and src/ both sit one level below sandbox/. */
export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

export interface Ports { api: number; identity: number; sync: number; updates: number; control: number }

export interface Paths {
  state: string;   // .sandbox/
  db: string;      // .sandbox/data/sandbox.db
  updates: string; // .sandbox/updates/ (published packages and the manifest)
  tls: string;     // .sandbox/tls/ (made by scripts/sandbox-setup)
  keys: string;    // .sandbox/keys/ (made by scripts/sandbox-setup)
}

export function pathsFor(state: string, secrets = state): Paths {
  return {
    state,
    db: path.join(state, "data", "sandbox.db"),
    updates: path.join(state, "updates"),
    tls: path.join(secrets, "tls"),
    keys: path.join(secrets, "keys"),
  };
}

export const defaultPaths = (): Paths => pathsFor(path.join(repoRoot, ".sandbox"));

/** Ports of the deployment the app is built for, so a started sandbox is what the app calls. */
export function deploymentPorts(): Ports {
  const file = path.join(repoRoot, "deploy", "sandbox.json");
  const d = JSON.parse(readFileSync(file, "utf8")) as Record<string, string>;
  const port = (url: string) => Number(new URL(url).port);
  return {
    api: port(d.apiUrl),
    identity: port(d.kratosUrl),
    sync: port(d.powersyncUrl),
    updates: port(d.updateEndpoint),
    control: 8479,
  };
}

/** Lifetimes that fault tests shorten through the control port; never persisted. */
export interface Lifetimes {
  sessionSeconds: number;
  flowSeconds: number;
  syncTokenSeconds: number;
  downloadUrlSeconds: number;
}

export const defaultLifetimes = (): Lifetimes => ({
  sessionSeconds: 24 * 3600,
  flowSeconds: 3600,
  syncTokenSeconds: 3600,
  downloadUrlSeconds: 300,
});

/** The only page origin allowed to open the sync stream from a web view. */
export const appOrigin = "tavrin://localhost";
