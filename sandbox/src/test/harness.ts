import { mkdtempSync, rmSync, existsSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathsFor, repoRoot } from "../config.js";
import { openDatabase, type Db } from "../db/open.js";
import { seedDemo } from "../seed/demo.js";
import { startSandbox, type Sandbox } from "../app.js";
import type { Urls } from "../env.js";

export const secrets = path.join(repoRoot, ".sandbox");
if (!existsSync(path.join(secrets, "keys", "updater.key"))) throw new Error("run scripts/sandbox-setup before the tests");

export interface TestSandbox { sandbox: Sandbox; db: Db; urls: Urls; state: string; stop(): Promise<void> }

/** A seeded sandbox on free ports with its own state folder (the repo's TLS and signing keys). */
export async function startTestSandbox(): Promise<TestSandbox> {
  const state = mkdtempSync(path.join(os.tmpdir(), "tavrin-sandbox-test-"));
  const paths = pathsFor(state, secrets);
  const db = openDatabase(paths.db);
  seedDemo(db);
  const sandbox = await startSandbox({ db, paths, ports: { api: 0, identity: 0, sync: 0, updates: 0, control: 0 } });
  return {
    sandbox, db, urls: sandbox.env.urls, state,
    async stop() {
      await sandbox.stop();
      db.close();
      rmSync(state, { recursive: true, force: true });
    },
  };
}

export const claire = "claire.martin@martin-immobilier.test";
export const marc = "marc.lefebvre@horizon-syndic.test";
export const password = "tavrin-demo";

/**
 * A service's JSON answer as the assertions read it: they reach into it freely, and a wrong
 * shape fails the assertion that reads it.
 */
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- the answer's shape is what the assertions check
export type Json = any;

export interface Answer { status: number; headers: Headers; text: string; json: Json }

export async function call(method: string, url: string, o: { body?: unknown; token?: string; headers?: Record<string, string> } = {}): Promise<Answer> {
  const headers: Record<string, string> = { ...o.headers };
  if (o.token) headers.authorization = `Bearer ${o.token}`;
  if (o.body !== undefined) headers["content-type"] = "application/json";
  const res = await fetch(url, { method, headers, body: o.body === undefined ? undefined : typeof o.body === "string" ? o.body : JSON.stringify(o.body) });
  const text = await res.text();
  let json: unknown;
  try {
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: res.status, headers: res.headers, text, json };
}

/** Signs in through the login flow and answers the session token. */
export async function signIn(urls: Urls, email: string, pass = password): Promise<string> {
  const flow = await call("GET", `${urls.identity}/self-service/login/api`);
  const login = await call("POST", `${urls.identity}/self-service/login?flow=${flow.json.id}`, { body: { method: "password", identifier: email, password: pass } });
  if (login.status !== 200) throw new Error(`sign-in failed: ${login.status} ${login.text}`);
  return login.json.session_token;
}

export const control = (urls: Urls, method: string, p: string, body?: unknown) => call(method, `${urls.control}${p}`, { body });

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
