import { sendJson } from "../util/http.js";
import { parseInstant } from "../util/time.js";
import { listEvents } from "../store/events.js";
import { badRequest, type ApiRoute } from "./context.js";

/** A bound of the window: absent, or an ISO 8601 date-time with its zone. */
function bound(url: URL, name: "start" | "end"): Date | undefined {
  const text = url.searchParams.get(name);
  if (text === null || text === "") return undefined;
  const instant = parseInstant(text);
  if (!instant) throw badRequest(`Paramètre « ${name} » illisible : une date ISO 8601 avec fuseau est attendue`);
  return instant;
}

export const eventRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/events",
    handler: ({ res, url, env, user }) => {
      const type = url.searchParams.get("type") || undefined;
      const from = bound(url, "start"), to = bound(url, "end");
      sendJson(res, 200, listEvents(env.db, user.tenantId, { type, from, to }));
    },
  },
];
