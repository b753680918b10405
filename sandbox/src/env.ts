import type { Db } from "./db/open.js";
import type { Lifetimes, Paths } from "./config.js";
import type { Faults } from "./control/faults.js";

export interface Urls { api: string; identity: string; sync: string; updates: string; control: string }

/** What every service shares: one database, the runtime lifetimes, the fault list, the public URLs. */
export interface Env {
  db: Db;
  paths: Paths;
  lifetimes: Lifetimes;
  faults: Faults;
  urls: Urls;
  origins: string[]; // page origins the sync service grants: the app's, plus any given at start
}
