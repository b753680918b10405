import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { Env } from "../env.js";
import { Service } from "../net/service.js";
import { Router } from "../util/router.js";
import { ApiFailure, sendMessage, type ApiContext, type ApiRoute } from "./context.js";
import { requireUser } from "./auth.js";
import { tenantRoutes } from "./tenant.js";
import { syncCredentialRoutes } from "./sync-credentials.js";
import { itemRoutes } from "./items.js";
import { documentRoutes } from "./documents.js";
import { fileRoutes } from "./files.js";
import { rentalRoutes } from "./rental.js";
import { accountingRoutes } from "./accounting.js";
import { contactRoutes } from "./contacts.js";
import { importRoutes } from "./import.js";
import { syndicRoutes } from "./syndic.js";
import { marketplaceRoutes } from "./marketplace.js";
import { vaultRoutes } from "./vault.js";
import { chatCors, chatRoutes } from "./chat.js";
import { eventRoutes } from "./events.js";
import { receive } from "./journal.js";

/** Each module's endpoints live in their own file; add a module's list here. */
const modules: ((env: Env) => ApiRoute[])[] = [tenantRoutes, syncCredentialRoutes, itemRoutes, documentRoutes, fileRoutes,
  rentalRoutes, accountingRoutes, contactRoutes, importRoutes, syndicRoutes, marketplaceRoutes, vaultRoutes, chatRoutes,
  eventRoutes];

export function apiService(env: Env): Service {
  const router = new Router<ApiContext, ApiRoute>();
  for (const routes of modules) router.add(...routes(env));
  const server = createServer();
  const service = new Service("api", server, env.faults);
  const guarded = service.guard((req, res) => void dispatch(env, router, req, res));
  // The page calls the chat endpoint with its own fetch: its CORS grant comes before any
  // fault, so that a simulated failure reaches the page as the status it is.
  server.on("request", (req, res) => {
    if (!chatCors(env, req, res)) guarded(req, res);
  });
  return service;
}

async function dispatch(env: Env, router: Router<ApiContext, ApiRoute>, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://localhost");
  const match = router.match(req.method ?? "GET", url.pathname);
  if (!match) return sendMessage(res, 404, "Ressource introuvable");
  if ("methodNotAllowed" in match) return sendMessage(res, 405, "Méthode non autorisée");
  const method = req.method ?? "GET";
  let email: string | null = null;
  // Once answered, so that the journal has the status the client got.
  if (method !== "GET" && !match.route.public) res.once("finish", () => receive({ method, path: url.pathname, email, status: res.statusCode }));
  try {
    const user = match.route.public ? (undefined as never) : requireUser(env.db, req);
    email = user?.email ?? null;
    await match.route.handler({ req, res, url, params: match.params, env, user });
  } catch (e) {
    if (res.headersSent) return void res.destroy();
    if (e instanceof ApiFailure) return sendMessage(res, e.status, e.message);
    console.error("[api]", e);
    sendMessage(res, 500, "Erreur interne du service");
  }
}
