import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import { WebSocketServer } from "ws";
import type { Env } from "../env.js";
import { Service } from "../net/service.js";
import { sendJson } from "../util/http.js";
import { changes } from "../store/changes.js";
import { lastOpId } from "../store/oplog.js";
import { applyCors, webSocketOriginAllowed } from "../net/cors.js";
import { serveHttpStream, syncError } from "./http-transport.js";
import { serveWebSocket } from "./ws-transport.js";
import { authorize } from "./auth.js";
import { nextWriteCheckpoint } from "./write-checkpoints.js";
import { streamPath } from "./paths.js";


export function syncService(env: Env): Service {
  const { db } = env;
  const server = createServer();
  const service = new Service("sync", server, env.faults);
  const wss = new WebSocketServer({ noServer: true, perMessageDeflate: false });

  const onRequest = (req: IncomingMessage, res: ServerResponse) => {
    if (applyCors(req, res, env.origins)) return;
    const url = new URL(req.url ?? "/", "http://localhost");
    if (url.pathname === streamPath && req.method === "POST") {
      return void serveHttpStream(req, res, db, service).catch((e) => {
        console.error("[sync]", e);
        res.destroy();
      });
    }
    if (url.pathname === "/write-checkpoint2.json" && req.method === "GET") {
      const claims = authorize(db, req.headers.authorization);
      if (!claims) return syncError(res, 401, "PSYNC_S2101", "Authorization failed");
      const value = nextWriteCheckpoint(db, claims.sub, url.searchParams.get("client_id") ?? "");
      return sendJson(res, 200, { data: { write_checkpoint: String(value) } });
    }
    if (url.pathname === "/probes/liveness") return sendJson(res, 200, { ready: true });
    syncError(res, 404, "PSYNC_S2002", "Not found");
  };

  server.on("request", service.guard(onRequest));
  server.on("upgrade", service.guardUpgrade((req, socket, head) => {
    const url = new URL(req.url ?? "/", "http://localhost");
    if (url.pathname !== streamPath || !webSocketOriginAllowed(req, env.origins)) {
      socket.end("HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    wss.handleUpgrade(req, socket, head, (ws) => serveWebSocket(ws, db, service));
  }));

  // The seed commands write from their own process: notice their ops too.
  let known = lastOpId(db);
  const poll = setInterval(() => {
    const now = lastOpId(db);
    if (now !== known) {
      known = now;
      changes.emit("ops");
    }
  }, 1000);
  poll.unref();
  service.onStop(() => clearInterval(poll));
  return service;
}
