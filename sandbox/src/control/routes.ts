import type { Env } from "../env.js";
import type { Service } from "../net/service.js";
import type { Context, Route } from "../util/router.js";
import { isObject, readJson, sendEmpty, sendJson } from "../util/http.js";
import { defaultLifetimes, type Lifetimes } from "../config.js";
import { isSyncedTable, syncedColumns } from "../db/schema.js";
import { getRow, putRawData, putRow, removeRow } from "../store/rows.js";
import { revokeSessions } from "../identity/repo.js";
import { forgetReceived, receivedUnder } from "../api/journal.js";
import { demoSignIns, resetData, seedDemo } from "../seed/demo.js";
import { publish } from "../updates/publish.js";
import { faultKinds, fillMarker, maxFillBytes, type FaultKind } from "./faults.js";
import { unpublish } from "../updates/manifest.js";

// A row's data text sent as it is: long enough for any row the tests write.
const maxRawDataLength = 64 * 1024;

export class ControlError extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

async function body(ctx: Context): Promise<Record<string, unknown>> {
  const value = await readJson(ctx.req).catch(() => { throw new ControlError(400, "malformed JSON"); });
  if (value === undefined) return {};
  if (!isObject(value)) throw new ControlError(400, "expected a JSON object");
  return value;
}

const lifetimeFields: Record<string, keyof Lifetimes> = {
  session_seconds: "sessionSeconds", flow_seconds: "flowSeconds", sync_token_seconds: "syncTokenSeconds", download_url_seconds: "downloadUrlSeconds",
  scan_seconds: "scanSeconds",
};

function lifetimesJson(l: Lifetimes) {
  return Object.fromEntries(Object.entries(lifetimeFields).map(([wire, key]) => [wire, l[key]]));
}

export function controlRoutes(env: Env, services: Record<string, Service>): Route[] {
  const service = (name: string) => {
    const s = services[name];
    if (!s) throw new ControlError(404, `unknown service ${name}; known: ${Object.keys(services).join(", ")}`);
    return s;
  };
  const table = (name: string) => {
    if (!isSyncedTable(name)) throw new ControlError(404, `unknown table ${name}`);
    return name;
  };
  const status = () => Object.fromEntries(Object.entries(services).map(([n, s]) => [n, { mode: s.mode, port: s.port }]));

  return [
    { method: "GET", path: "/health", handler: ({ res }) => sendJson(res, 200, { services: status(), urls: env.urls }) },
    { method: "GET", path: "/demo", handler: ({ res }) => sendJson(res, 200, demoSignIns()) },
    {
      method: "POST", path: "/services/:name/pause",
      handler: async (ctx) => {
        const mode = (await body(ctx)).mode ?? "refuse";
        if (mode !== "refuse" && mode !== "hang") throw new ControlError(400, "mode must be refuse or hang");
        await service(ctx.params.name).pause(mode);
        sendJson(ctx.res, 200, status());
      },
    },
    {
      method: "POST", path: "/services/:name/resume",
      handler: async ({ res, params }) => {
        await service(params.name).resume();
        sendJson(res, 200, status());
      },
    },
    { method: "GET", path: "/faults", handler: ({ res }) => sendJson(res, 200, env.faults.all()) },
    {
      method: "POST", path: "/faults",
      handler: async (ctx) => {
        const b = await body(ctx);
        service(String(b.service));
        const times = b.times ?? 1;
        const kind = (b.kind ?? "status") as FaultKind;
        if (!faultKinds.includes(kind)) throw new ControlError(400, `kind must be one of ${faultKinds.join(", ")}`);
        if (typeof b.path !== "string" || !b.path.startsWith("/")) throw new ControlError(400, "path must start with /");
        const status = b.status ?? (kind === "status" ? undefined : 200);
        if (!Number.isInteger(status) || (status as number) < 100 || (status as number) > 599) throw new ControlError(400, "status must be an HTTP status");
        if (!Number.isInteger(times) || (times as number) < 1) throw new ControlError(400, "times must be a positive integer");
        if (kind === "drop" && b.service !== "sync") throw new ControlError(400, "only the sync stream can be dropped");
        const delayMs = b.delay_ms ?? 2000;
        if (!Number.isInteger(delayMs) || (delayMs as number) < 0 || (delayMs as number) > 60000) throw new ControlError(400, "delay_ms must be 0 to 60000");
        const fillBytes = b.fill_bytes;
        if (kind === "large") {
          if (typeof b.body !== "string" || b.body.split(fillMarker).length !== 2) throw new ControlError(400, `body must hold ${fillMarker} once`);
          if (!Number.isInteger(fillBytes) || (fillBytes as number) < 1 || (fillBytes as number) > maxFillBytes) throw new ControlError(400, `fill_bytes must be 1 to ${maxFillBytes}`);
        }
        env.faults.add({
          service: String(b.service), kind, path: b.path, status: status as number, remaining: times as number,
          method: typeof b.method === "string" ? b.method.toUpperCase() : undefined, body: typeof b.body === "string" ? b.body : undefined,
          delayMs: kind === "slow" ? delayMs as number : undefined,
          fillBytes: kind === "large" ? fillBytes as number : undefined,
        });
        sendJson(ctx.res, 201, env.faults.all());
      },
    },
    { method: "DELETE", path: "/faults", handler: ({ res }) => { env.faults.clear(); sendEmpty(res, 204); } },
    { method: "GET", path: "/lifetimes", handler: ({ res }) => sendJson(res, 200, lifetimesJson(env.lifetimes)) },
    {
      method: "POST", path: "/lifetimes",
      handler: async (ctx) => {
        const b = await body(ctx);
        for (const [wire, value] of Object.entries(b)) {
          const key = lifetimeFields[wire];
          if (!key) throw new ControlError(400, `unknown lifetime ${wire}`);
          if (!Number.isInteger(value) || (value as number) < 1) throw new ControlError(400, `${wire} must be a positive integer`);
          env.lifetimes[key] = value as number;
        }
        sendJson(ctx.res, 200, lifetimesJson(env.lifetimes));
      },
    },
    { method: "DELETE", path: "/lifetimes", handler: ({ res }) => { Object.assign(env.lifetimes, defaultLifetimes()); sendJson(res, 200, lifetimesJson(env.lifetimes)); } },
    {
      method: "POST", path: "/reset",
      handler: ({ res }) => {
        resetData(env.db);
        seedDemo(env.db);
        forgetReceived();
        sendJson(res, 200, demoSignIns());
      },
    },
    {
      method: "POST", path: "/sessions/revoke",
      handler: async (ctx) => {
        const email = (await body(ctx)).email;
        sendJson(ctx.res, 200, { revoked: revokeSessions(env.db, typeof email === "string" ? email : undefined) });
      },
    },
    {
      method: "GET", path: "/received",
      handler: ({ res, url }) => sendJson(res, 200, receivedUnder(url.searchParams.get("path") ?? "/")),
    },
    { method: "DELETE", path: "/received", handler: ({ res }) => { forgetReceived(); sendEmpty(res, 204); } },
    {
      method: "GET", path: "/rows/:table/:id",
      handler: ({ res, params }) => {
        const row = getRow(env.db, table(params.table), params.id);
        if (!row) throw new ControlError(404, "no such row");
        sendJson(res, 200, row);
      },
    },
    {
      method: "PUT", path: "/rows/:table",
      handler: async (ctx) => {
        const name = table(ctx.params.table);
        const row = await body(ctx);
        const unknown = Object.keys(row).filter((k) => k !== "id" && !(syncedColumns[name] as readonly string[]).includes(k));
        if (unknown.length) throw new ControlError(400, `unknown columns: ${unknown.join(", ")}`);
        if (typeof row.id !== "string" || typeof row.tenant_id !== "string") throw new ControlError(400, "id and tenant_id are required");
        const merged = { ...getRow(env.db, name, row.id), ...row } as Parameters<typeof putRow>[2];
        const changed = putRow(env.db, name, merged);
        sendJson(ctx.res, 200, { changed, row: getRow(env.db, name, row.id) });
      },
    },
    {
      method: "PUT", path: "/rows/:table/:id/data",
      handler: async (ctx) => {
        const name = table(ctx.params.table);
        const { tenant_id: tenantId, data } = await body(ctx);
        if (typeof tenantId !== "string" || typeof data !== "string") throw new ControlError(400, "tenant_id and data are required texts");
        if (data.length > maxRawDataLength) throw new ControlError(400, `data longer than ${maxRawDataLength} characters`);
        putRawData(env.db, name, ctx.params.id, tenantId, data);
        sendEmpty(ctx.res, 204);
      },
    },
    {
      method: "DELETE", path: "/rows/:table/:id",
      handler: ({ res, params }) => {
        if (!removeRow(env.db, table(params.table), params.id)) throw new ControlError(404, "no such row");
        sendEmpty(res, 204);
      },
    },
    {
      method: "GET", path: "/replies",
      handler: ({ res, url }) => {
        const item = url.searchParams.get("item_id");
        sendJson(res, 200, env.db.prepare("SELECT * FROM sent_replies WHERE (? IS NULL OR item_id = ?) ORDER BY sent_at").all(item, item));
      },
    },
    {
      method: "GET", path: "/contacts",
      handler: ({ res, url }) => {
        const email = url.searchParams.get("email");
        if (!email) throw new ControlError(400, "email is required");
        sendJson(res, 200, env.db.prepare("SELECT * FROM contacts WHERE email = ? ORDER BY created_at, rowid").all(email));
      },
    },
    {
      method: "GET", path: "/events",
      handler: ({ res, url }) => {
        const entity = url.searchParams.get("entity_id");
        if (!entity) throw new ControlError(400, "entity_id is required");
        sendJson(res, 200, env.db.prepare("SELECT * FROM events WHERE entity_id = ? ORDER BY occurred_at, rowid").all(entity));
      },
    },
    {
      method: "POST", path: "/updates/publish",
      handler: async (ctx) => {
        const b = await body(ctx);
        if (typeof b.version !== "string" || typeof b.file !== "string") throw new ControlError(400, "version and file are required");
        try {
          const r = publish(env.paths, {
            version: b.version, file: b.file, target: typeof b.target === "string" ? b.target : undefined,
            notes: typeof b.notes === "string" ? b.notes : undefined, tamper: b.tamper === true, legacy: b.legacy === true,
          });
          sendJson(ctx.res, 201, r);
        } catch (e) {
          throw new ControlError(400, (e as Error).message);
        }
      },
    },
    { method: "DELETE", path: "/updates", handler: ({ res }) => { unpublish(env.paths.updates); sendEmpty(res, 204); } },
  ];
}
