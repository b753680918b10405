import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { Env } from "../env.js";
import { Service } from "../net/service.js";
import { BodyError, isObject, readBody, sendEmpty, sendJson } from "../util/http.js";
import { Router, type Context } from "../util/router.js";
import { isUuid } from "../util/ids.js";
import { rfc3339 } from "../util/time.js";
import { errors, sendError, uiTexts } from "./errors.js";
import { flowJson, sessionJson, type FlowProblems } from "./shapes.js";
import * as repo from "./repo.js";
import { decoyHash, verifyPassword } from "./passwords.js";

/** Session token from X-Session-Token, else the session cookie, else a bearer Authorization. */
export function sessionToken(req: IncomingMessage): string | null {
  const header = req.headers["x-session-token"];
  if (typeof header === "string" && header !== "") return header;
  const cookie = /(?:^|;\s*)ory_kratos_session=([^;]+)/.exec(req.headers.cookie ?? "");
  if (cookie) return decodeURIComponent(cookie[1]);
  const auth = /^bearer\s+(\S+)$/i.exec(req.headers.authorization ?? "");
  return auth ? auth[1] : null;
}

/** Reads a JSON or form body into an object; anything else is a malformed body. */
async function readForm(req: IncomingMessage): Promise<Record<string, unknown>> {
  const raw = (await readBody(req)).toString("utf8");
  if ((req.headers["content-type"] ?? "").startsWith("application/x-www-form-urlencoded")) {
    return Object.fromEntries(new URLSearchParams(raw));
  }
  if (raw.trim() === "") return {};
  let body: unknown;
  try {
    body = JSON.parse(raw);
  } catch (e) {
    throw new BodyError((e as Error).message);
  }
  if (!isObject(body)) throw new BodyError("expected a JSON object");
  return body;
}

const text = (v: unknown): string => (typeof v === "string" ? v : "");

export function identityRoutes(env: Env): Router {
  const { db } = env;
  const publicUrl = () => env.urls.identity;
  const newFlow = () => repo.createFlow(db, env.lifetimes.flowSeconds, `${publicUrl()}/self-service/login/api`);

  const startFlow = ({ req, res, url }: Context) => {
    const token = sessionToken(req);
    const live = token ? repo.sessionByToken(db, token) : undefined;
    if (live && repo.isLive(live) && url.searchParams.get("refresh") !== "true") return sendError(res, errors.alreadyLoggedIn());
    sendJson(res, 200, flowJson(newFlow(), publicUrl()));
  };

  const submit = async ({ req, res, url }: Context) => {
    const flowId = url.searchParams.get("flow");
    if (!isUuid(flowId)) return sendError(res, errors.malformedFlow());
    const flow = repo.flowById(db, flowId);
    if (!flow) return sendError(res, errors.notFound());
    const expiredMs = Date.now() - new Date(flow.expires_at).getTime();
    if (expiredMs > 0) {
      const next = newFlow();
      return sendError(res, errors.flowExpired(expiredMs / 60000), { expired_at: rfc3339(new Date(flow.expires_at)), since: expiredMs * 1e6, use_flow_id: next.id });
    }
    let body: Record<string, unknown>;
    try {
      body = await readForm(req);
    } catch (e) {
      return sendError(res, errors.malformedBody((e as Error).message));
    }
    const identifier = text(body.identifier), password = text(body.password);
    const refuse = (problems: FlowProblems) => sendJson(res, 400, flowJson(flow, publicUrl(), { identifier, ...problems }));
    if (body.method !== "password") return refuse({ messages: [uiTexts.noStrategy] });
    if (identifier === "" || password === "") {
      return refuse({ nodeMessages: {
        identifier: identifier === "" ? [uiTexts.missing("identifier")] : [],
        password: password === "" ? [uiTexts.missing("password")] : [],
      } });
    }
    const identity = repo.identityByEmail(db, identifier);
    const ok = verifyPassword(password, identity?.password_hash ?? decoyHash) && identity !== undefined;
    if (!ok || !identity) return refuse({ messages: [uiTexts.invalidCredentials] });
    if (identity.state !== "active") return sendError(res, errors.disabled());
    const { token, session } = repo.createSession(db, identity.id, env.lifetimes.sessionSeconds, {
      ip_address: req.socket.remoteAddress?.replace(/^::ffff:/, "") ?? "", user_agent: req.headers["user-agent"] ?? "", location: "",
    });
    sendJson(res, 200, { session_token: token, session: sessionJson(session, identity, publicUrl()), continue_with: null });
  };

  const whoami = ({ req, res }: Context) => {
    const token = sessionToken(req);
    const session = token ? repo.sessionByToken(db, token) : undefined;
    const identity = session && repo.isLive(session) ? repo.identityById(db, session.identity_id) : undefined;
    if (!session || !identity || identity.state !== "active") return sendError(res, errors.noSession());
    sendJson(res, 200, sessionJson(session, identity, publicUrl()));
  };

  const logout = async ({ req, res }: Context) => {
    let body: Record<string, unknown>;
    try {
      body = await readForm(req);
    } catch (e) {
      return sendError(res, errors.malformedBody((e as Error).message));
    }
    const session = typeof body.session_token === "string" ? repo.sessionByToken(db, body.session_token) : undefined;
    if (!session) return sendError(res, errors.unknownToken());
    repo.revokeSession(db, session.id);
    sendEmpty(res, 204);
  };

  return new Router().add(
    { method: "GET", path: "/self-service/login/api", handler: startFlow },
    { method: "POST", path: "/self-service/login", handler: submit },
    { method: "GET", path: "/sessions/whoami", handler: whoami },
    { method: "DELETE", path: "/self-service/logout/api", handler: logout },
  );
}

export function identityService(env: Env): Service {
  const router = identityRoutes(env);
  const server = createServer();
  const service = new Service("identity", server, env.faults);
  server.on("request", service.guard((req, res) => void dispatch(router, req, res)));
  return service;
}

async function dispatch(router: Router, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://localhost");
  const match = router.match(req.method ?? "GET", url.pathname);
  if (!match) return sendError(res, errors.notFound());
  if ("methodNotAllowed" in match) return sendError(res, errors.methodNotAllowed());
  try {
    await match.route.handler({ req, res, url, params: match.params });
  } catch (e) {
    console.error("[identity]", e);
    if (!res.headersSent) sendError(res, errors.internal());
  }
}
