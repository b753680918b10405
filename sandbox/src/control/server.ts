import { createServer } from "node:http";
import type { Env } from "../env.js";
import { Service } from "../net/service.js";
import { Router } from "../util/router.js";
import { sendJson } from "../util/http.js";
import { controlRoutes, ControlError } from "./routes.js";

/**
 * The test control port, on loopback only. A request carrying an Origin comes from a web page,
 * never from a test: it is refused so no page the app shows can drive the sandbox.
 */
export function controlService(env: Env, services: Record<string, Service>): Service {
  const router = new Router().add(...controlRoutes(env, services));
  const server = createServer(async (req, res) => {
    if (req.headers.origin !== undefined) return sendJson(res, 403, { message: "browser requests are not allowed" });
    const url = new URL(req.url ?? "/", "http://localhost");
    const match = router.match(req.method ?? "GET", url.pathname);
    if (!match) return sendJson(res, 404, { message: "not found" });
    if ("methodNotAllowed" in match) return sendJson(res, 405, { message: "method not allowed" });
    try {
      await match.route.handler({ req, res, url, params: match.params });
    } catch (e) {
      if (e instanceof ControlError) return sendJson(res, e.status, { message: e.message });
      console.error("[control]", e);
      sendJson(res, 500, { message: (e as Error).message });
    }
  });
  return new Service("control", server, env.faults);
}
