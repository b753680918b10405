// The registries themselves, not their folders' surfaces: the catalog loads at every start,
// before any view.
import { registerAlertSource, type AlertSource } from '../notify/sources';
import { registerPaletteSource, type PaletteSource } from '../palette/sources';
import { registerIntent, type Intent } from '../queue/intents';
import { forgetAtSignOut } from '../session/forgets';
import { checkModuleId } from './moduleId';
import { moduleSource } from './paletteGroup';
import type { ModuleRecord, RouteEntry } from './types';

export interface Catalog {
  /**
   * Store a module under its id, register what its record declares (intents, palette
   * groups, alerts and what to forget at sign-out) and run its start-up steps. A second registration under the same id
   * replaces the record and keeps its first place. Throw, keeping no record, when the id
   * breaks the module id rule or another module holds one of its intents' names.
   */
  register(module: ModuleRecord): void;
  /** The records in registration order. */
  list(): ModuleRecord[];
  /** Every record's routes, in catalog order then each record's own order. */
  routes(): RouteEntry[];
}

/** Where a catalog hands over what the records declare. */
export interface Registries {
  intent(intent: Intent): void;
  search(source: PaletteSource): void;
  alert(source: AlertSource): void;
  forget(owner: string, forget: readonly (() => void)[]): void;
}

/** The page's own: the offline queue, the palette, the desktop notifications and the sign-out. */
const pageRegistries: Registries = {
  intent: ({ name, handler }) => registerIntent(name, handler),
  search: registerPaletteSource,
  alert: registerAlertSource,
  forget: forgetAtSignOut,
};

/** An empty catalog that hands what its records declare to `into`, the page's registries unless a test gives its own. */
export function createCatalog(into: Registries = pageRegistries): Catalog {
  // A Map keeps the place of the first insertion when a key is set again.
  const modules = new Map<string, ModuleRecord>();
  return {
    register(module) {
      checkModuleId(module.id);
      // First: a name held by another module refuses the record before anything is kept.
      for (const intent of module.intents ?? []) into.intent(intent);
      modules.set(module.id, module);
      for (const source of module.search ?? []) into.search(source);
      for (const source of module.alerts ?? []) into.alert(source);
      into.forget(module.id, module.forget ?? []);
      for (const start of module.start ?? []) start();
    },
    list: () => [...modules.values()],
    routes: () => [...modules.values()].flatMap((module) => module.routes),
  };
}

/** The page's catalog: filled during start-up and never emptied. */
export const catalog: Catalog = createCatalog();
// Its modules and their entries are the palette's first group, before what the modules hold.
registerPaletteSource(moduleSource(catalog));
