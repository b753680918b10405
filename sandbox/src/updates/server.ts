import { createServer } from "node:https";
import { createReadStream, readFileSync, statSync } from "node:fs";
import path from "node:path";
import type { IncomingMessage, ServerResponse } from "node:http";
import type { Env } from "../env.js";
import { Service } from "../net/service.js";
import { sendEmpty, sendJson } from "../util/http.js";
import { fileNamePattern, manifestJson, readRelease, targetPattern, versionPattern } from "./manifest.js";

const prefix = "/tavrin-downloads/";

// It reads only the state folders, the fault list and its own public URL.
export function updateService(env: Pick<Env, "paths" | "faults" | "urls">): Service {
  const server = createServer({
    cert: readFileSync(path.join(env.paths.tls, "server.pem")),
    key: readFileSync(path.join(env.paths.tls, "server.key")),
  });
  const service = new Service("updates", server, env.faults);
  server.on("request", service.guard((req, res) => serve(env, req, res)));
  return service;
}

function serve(env: Pick<Env, "paths" | "urls">, req: IncomingMessage, res: ServerResponse): void {
  const { pathname } = new URL(req.url ?? "/", "https://localhost");
  if (req.method !== "GET" && req.method !== "HEAD") return sendJson(res, 405, { message: "method not allowed" });
  if (pathname === `${prefix}latest/update.json`) {
    const release = readRelease(env.paths.updates);
    return release ? sendJson(res, 200, manifestJson(release, env.urls.updates)) : sendEmpty(res, 204);
  }
  const [version, target, name, ...rest] = pathname.startsWith(prefix) ? pathname.slice(prefix.length).split("/") : [];
  // Every segment is checked against a strict pattern, so no request reaches outside the folder.
  const valid = versionPattern.test(version ?? "") && targetPattern.test(target ?? "") && fileNamePattern.test(name ?? "") && !rest.length;
  if (!valid) return sendJson(res, 404, { message: "not found" });
  const file = path.join(env.paths.updates, version, target, name);
  let size: number;
  try {
    size = statSync(file).size;
  } catch {
    return sendJson(res, 404, { message: "not found" });
  }
  res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": size, "Cache-Control": "no-store" });
  if (req.method === "HEAD") return void res.end();
  createReadStream(file).pipe(res);
}
