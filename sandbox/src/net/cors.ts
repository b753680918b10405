import type { IncomingMessage, ServerResponse } from "node:http";
const allowedHeaders = "authorization,content-type,x-user-agent";

/** CORS for the allowed page origins only; others get no grant. Answers whether it was a preflight. */
export function applyCors(req: IncomingMessage, res: ServerResponse, origins: readonly string[]): boolean {
  const origin = req.headers.origin;
  const allowed = origin !== undefined && origins.includes(origin);
  if (allowed) {
    res.setHeader("Access-Control-Allow-Origin", origin);
    res.setHeader("Vary", "Origin");
  }
  if (req.method !== "OPTIONS") return false;
  if (allowed) {
    res.setHeader("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.setHeader("Access-Control-Allow-Headers", allowedHeaders);
    res.setHeader("Access-Control-Max-Age", "600");
  }
  res.writeHead(allowed ? 204 : 403);
  res.end();
  return true;
}

/** Browsers send Origin on a WebSocket but apply no CORS to it: the service checks it itself. */
export const webSocketOriginAllowed = (req: IncomingMessage, origins: readonly string[]): boolean =>
  req.headers.origin === undefined || origins.includes(req.headers.origin);
