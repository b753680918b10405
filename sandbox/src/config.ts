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

/**
 * The sandbox's state: TAVRIN_SANDBOX_STATE when set (tests give a throwaway folder, so the
 * demo data `make run` shows stays as it was), else .sandbox/. The TLS certificates and
 * signing keys are always those of .sandbox/, which the builds embed.
 */
export function defaultPaths(env: NodeJS.ProcessEnv = process.env): Paths {
  const secrets = path.join(repoRoot, ".sandbox");
  return pathsFor(env.TAVRIN_SANDBOX_STATE ? path.resolve(repoRoot, env.TAVRIN_SANDBOX_STATE) : secrets, secrets);
}

/** The deployment file the app is built with: TAVRIN_DEPLOYMENT (relative to the repository), else deploy/sandbox.json. */
export function deploymentFile(env: NodeJS.ProcessEnv = process.env): string {
  return path.resolve(repoRoot, env.TAVRIN_DEPLOYMENT || path.join("deploy", "sandbox.json"));
}

/** Ports of the deployment the app is built for, so a started sandbox is what the app calls. */
export function deploymentPorts(file = deploymentFile()): Ports {
  const d = JSON.parse(readFileSync(file, "utf8")) as Record<string, unknown>;
  const port = (key: string, value: unknown) => {
    const n = typeof value === "string" ? Number(new URL(value).port) : value;
    if (typeof n !== "number" || !Number.isInteger(n) || n < 1 || n > 65535) throw new Error(`${file}: ${key} names no port`);
    return n;
  };
  return {
    api: port("apiUrl", d.apiUrl),
    identity: port("kratosUrl", d.kratosUrl),
    sync: port("powersyncUrl", d.powersyncUrl),
    updates: port("updateEndpoint", d.updateEndpoint),
    control: port("sandboxControlPort", d.sandboxControlPort),
  };
}

/** Lifetimes that fault tests shorten through the control port; never persisted. */
export interface Lifetimes {
  sessionSeconds: number;
  flowSeconds: number;
  syncTokenSeconds: number;
  downloadUrlSeconds: number;
  /** Time an uploaded document spends in its antivirus scan before it can be downloaded. */
  scanSeconds: number;
}

export const defaultLifetimes = (): Lifetimes => ({
  sessionSeconds: 24 * 3600,
  flowSeconds: 3600,
  syncTokenSeconds: 3600,
  downloadUrlSeconds: 300,
  scanSeconds: 3,
});

/** The page origin of the Linux program, the one the tests speak from. */
export const appOrigin = "tavrin://localhost";
/** The page origins allowed to call the services from a web view: the Linux program's and
 *  the Windows program's (WebView2 serves the bundle at an http origin of its own). */
export const appOrigins: readonly string[] = [appOrigin, "http://tavrin.localhost"];
