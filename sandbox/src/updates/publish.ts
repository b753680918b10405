import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { defaultPaths, type Paths } from "../config.js";
import { rfc3339 } from "../util/time.js";
import { fileNamePattern, readRelease, targetPattern, unpublish, versionPattern, writeRelease } from "./manifest.js";

export interface PublishOptions {
  version: string;
  file: string;
  target?: string;
  notes?: string;
  tamper?: boolean;  // publish bytes that no longer match their signature
  legacy?: boolean;  // minisign's legacy (not prehashed) signature
}

export const defaultTarget = "linux-x86_64-appimage";

/** Signs with minisign's own tool, so the signature is exactly what the release tooling makes. */
function sign(keyFile: string, file: string, legacy: boolean, comment: string): string {
  const dir = mkdtempSync(path.join(os.tmpdir(), "tavrin-sign-"));
  try {
    const sig = path.join(dir, "package.minisig");
    execFileSync("minisign", ["-S", ...(legacy ? ["-l"] : []), "-s", keyFile, "-m", file, "-x", sig, "-t", comment], { stdio: ["ignore", "ignore", "pipe"] });
    return readFileSync(sig).toString("base64");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function publish(paths: Paths, o: PublishOptions): { version: string; target: string; file: string } {
  if (!versionPattern.test(o.version)) throw new Error(`invalid version: ${o.version}`);
  const name = path.basename(o.file);
  if (!fileNamePattern.test(name)) throw new Error(`unsupported package file name: ${name}`);
  const target = o.target ?? defaultTarget;
  if (!targetPattern.test(target)) throw new Error(`invalid target: ${target}`);
  // One folder per target: a tampered package for one target leaves the others intact.
  const relative = `${o.version}/${target}/${name}`;
  const published = path.join(paths.updates, o.version, target, name);
  mkdirSync(path.dirname(published), { recursive: true });
  copyFileSync(o.file, published);
  const signature = sign(path.join(paths.keys, "updater.key"), published, o.legacy ?? false, `TAVRIN ${o.version} ${target}`);
  if (o.tamper) {
    const bytes = readFileSync(published);
    writeFileSync(published, bytes.length ? Buffer.concat([bytes.subarray(0, -1), Buffer.from([bytes[bytes.length - 1] ^ 0xff])]) : Buffer.from([0]));
  }
  const previous = readRelease(paths.updates);
  const platforms = previous?.version === o.version ? previous.platforms : {};
  writeRelease(paths.updates, {
    version: o.version,
    notes: o.notes ?? `Version ${o.version} : corrections et améliorations.`,
    pub_date: rfc3339(new Date()),
    platforms: { ...platforms, [target]: { file: relative, signature } },
  });
  return { version: o.version, target, file: published };
}

function main(): void {
  const { values } = parseArgs({
    options: {
      version: { type: "string" }, file: { type: "string" }, target: { type: "string" }, notes: { type: "string" },
      tamper: { type: "boolean" }, legacy: { type: "boolean" }, clear: { type: "boolean" }, state: { type: "string" },
    },
  });
  const paths = values.state ? { ...defaultPaths(), updates: path.join(values.state, "updates") } : defaultPaths();
  if (values.clear) {
    unpublish(paths.updates);
    console.info("update withdrawn: the endpoint answers 204");
    return;
  }
  if (!values.version || !values.file) {
    console.error("usage: publish.js --version X.Y.Z --file PATH [--target T] [--notes TEXT] [--tamper] [--legacy] | --clear");
    process.exit(2);
  }
  const r = publish(paths, { version: values.version, file: values.file, target: values.target, notes: values.notes, tamper: values.tamper, legacy: values.legacy });
  console.info(`published ${r.version} for ${r.target}${values.tamper ? " (tampered)" : ""}: ${r.file}`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
