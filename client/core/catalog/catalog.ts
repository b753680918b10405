import { checkModuleId } from './moduleId';
import type { ModuleRecord, RouteEntry } from './types';

export interface Catalog {
  /**
   * Store a module under its id. A second registration under the same id replaces the
   * record and keeps its first place. Throw when the id breaks the module id rule.
   */
  register(module: ModuleRecord): void;
  /** The records in registration order. */
  list(): ModuleRecord[];
  /** Every record's routes, in catalog order then each record's own order. */
  routes(): RouteEntry[];
}

export function createCatalog(): Catalog {
  // A Map keeps the place of the first insertion when a key is set again.
  const modules = new Map<string, ModuleRecord>();
  return {
    register(module) {
      checkModuleId(module.id);
      modules.set(module.id, module);
    },
    list: () => [...modules.values()],
    routes: () => [...modules.values()].flatMap((module) => module.routes),
  };
}

/** The page's catalog: filled during start-up and never emptied. */
export const catalog: Catalog = createCatalog();
