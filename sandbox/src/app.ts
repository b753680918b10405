import type { Db } from "./db/open.js";
import { appOrigins, defaultLifetimes, type Lifetimes, type Paths, type Ports } from "./config.js";
import type { Env } from "./env.js";
import { Faults } from "./control/faults.js";
import type { Service } from "./net/service.js";
import { identityService } from "./identity/server.js";
import { apiService } from "./api/server.js";
import { syncService } from "./sync/server.js";
import { updateService } from "./updates/server.js";
import { controlService } from "./control/server.js";
import { wakeSnoozedItems } from "./store/snooze-wakeup.js";

export interface SandboxOptions { db: Db; paths: Paths; ports: Ports; lifetimes?: Partial<Lifetimes>; extraOrigins?: string[] }

export interface Sandbox {
  env: Env;
  services: { identity: Service; api: Service; sync: Service; updates: Service };
  control: Service;
  stop(): Promise<void>;
}

/** Starts the four services and the control port; port 0 picks a free port (tests). */
export async function startSandbox(o: SandboxOptions): Promise<Sandbox> {
  const env: Env = {
    db: o.db, paths: o.paths, faults: new Faults(),
    lifetimes: { ...defaultLifetimes(), ...o.lifetimes },
    urls: { api: "", identity: "", sync: "", updates: "", control: "" },
    origins: [...appOrigins, ...(o.extraOrigins ?? [])],
  };
  const services = { identity: identityService(env), api: apiService(env), sync: syncService(env), updates: updateService(env) };
  const control = controlService(env, services);
  await services.identity.start(o.ports.identity);
  await services.api.start(o.ports.api);
  await services.sync.start(o.ports.sync);
  await services.updates.start(o.ports.updates);
  await control.start(o.ports.control);
  const at = (scheme: string, s: Service) => `${scheme}://127.0.0.1:${s.port}`;
  env.urls = {
    identity: at("http", services.identity), api: at("http", services.api), sync: at("http", services.sync),
    updates: at("https", services.updates), control: at("http", control),
  };
  const waker = setInterval(() => wakeSnoozedItems(env.db), 30_000);
  waker.unref();
  return {
    env, services, control,
    async stop() {
      clearInterval(waker);
      await Promise.all([...Object.values(services), control].map((s) => s.stop()));
    },
  };
}
