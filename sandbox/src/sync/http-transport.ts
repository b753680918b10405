import type { IncomingMessage, ServerResponse } from "node:http";
import { serialize } from "bson";
import type { Db } from "../db/open.js";
import type { Service } from "../net/service.js";
import { isObject, readJson, sendJson } from "../util/http.js";
import { SyncSession, type SyncRequest } from "./session.js";
import { authorize } from "./auth.js";
import { streamPath } from "./paths.js";

const bsonType = "application/vnd.powersync.bson-stream";

/** BSON when the client ranks it at least as high as NDJSON, as the sync client's Accept does. */
function wantsBson(accept: string): boolean {
  const rank = (type: string) => {
    const entry = accept.split(",").map((s) => s.trim()).find((s) => s.split(";")[0].trim() === type);
    if (!entry) return -1;
    const q = /;\s*q=([\d.]+)/.exec(entry);
    return q ? Number(q[1]) : 1;
  };
  const bson = rank(bsonType);
  return bson >= 0 && bson >= rank("application/x-ndjson");
}

export const syncError = (res: ServerResponse, status: number, code: string, description: string) =>
  sendJson(res, status, { error: { code, status, description } });

/** The sync stream as a long HTTP response of BSON documents or NDJSON lines. */
export async function serveHttpStream(req: IncomingMessage, res: ServerResponse, db: Db, service: Service): Promise<void> {
  const claims = authorize(db, req.headers.authorization);
  if (!claims) return syncError(res, 401, "PSYNC_S2101", "Authorization failed");
  let request: unknown;
  try {
    request = await readJson(req);
  } catch {
    return syncError(res, 400, "PSYNC_S2001", "Invalid sync request");
  }
  if (!isObject(request)) return syncError(res, 400, "PSYNC_S2001", "Invalid sync request");

  const bson = wantsBson(req.headers.accept ?? "");
  res.writeHead(200, { "Content-Type": bson ? bsonType : "application/x-ndjson", "Cache-Control": "no-store", "X-Accel-Buffering": "no" });
  res.flushHeaders();
  const session = new SyncSession(db, claims, request as SyncRequest);
  let waitingForDrain = false;

  const pump = () => {
    while (!waitingForDrain && service.mode === "up") {
      const line = session.pull();
      if (line === null) return;
      if (line === "end") return void res.end();
      if ("checkpoint_complete" in line && service.fault("POST", streamPath, ["drop"])) return void res.destroy();
      const ok = res.write(bson ? serialize(line) : `${JSON.stringify(line)}\n`);
      if (!ok) waitingForDrain = true;
    }
  };
  res.on("drain", () => {
    waitingForDrain = false;
    pump();
  });
  session.on("readable", pump);
  service.on("mode", pump);
  res.on("close", () => {
    session.close();
    service.off("mode", pump);
  });
  pump();
}
