import { existsSync, readFileSync, renameSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import path from "node:path";

/** What a publication stores; URLs are made when served, from the server's own address. */
export interface StoredRelease {
  version: string;
  notes: string;
  pub_date: string;
  platforms: Record<string, { file: string; signature: string }>;
}

export const versionPattern = /^\d+\.\d+\.\d+(?:-[0-9A-Za-z.]+)?$/;
export const targetPattern = /^[a-z0-9_]+(?:-[a-z0-9_]+)*$/;
export const fileNamePattern = /^[A-Za-z0-9][A-Za-z0-9._-]*$/;

const manifestFile = (dir: string) => path.join(dir, "latest.json");

export function readRelease(dir: string): StoredRelease | null {
  const file = manifestFile(dir);
  return existsSync(file) ? (JSON.parse(readFileSync(file, "utf8")) as StoredRelease) : null;
}

export function writeRelease(dir: string, release: StoredRelease): void {
  mkdirSync(dir, { recursive: true });
  const tmp = `${manifestFile(dir)}.tmp`;
  writeFileSync(tmp, `${JSON.stringify(release, null, 2)}\n`);
  renameSync(tmp, manifestFile(dir)); // the server never reads half a manifest
}

/** Withdraws the latest release: the endpoint answers 204 again. */
export function unpublish(dir: string): void {
  rmSync(manifestFile(dir), { force: true });
}

/** The manifest as the updater reads it: version, notes, pub_date, platforms with url and signature. */
export function manifestJson(release: StoredRelease, baseUrl: string) {
  const platforms = Object.fromEntries(Object.entries(release.platforms).map(([target, p]) =>
    [target, { url: `${baseUrl}/tavrin-downloads/${p.file}`, signature: p.signature }]));
  return { version: release.version, notes: release.notes, pub_date: release.pub_date, platforms };
}
