import type { ModuleRecord, NavItem, RouteEntry } from './types';

/** The route that draws `path`, if any. */
export function findRoute(routes: readonly RouteEntry[], path: string): RouteEntry | undefined {
  return routes.find((route) => route.path === path);
}

/** Where an unknown path leads: the first module's first nav item, else "/". */
export function fallbackPath(modules: readonly ModuleRecord[]): string {
  return modules[0]?.navItems[0]?.route ?? '/';
}

/** A nav item is current only on an exact match of its route. */
export function isCurrentNavItem(item: NavItem, path: string): boolean {
  return item.route === path;
}

/**
 * The first module with a nav item for `path`; the first module when none has one;
 * undefined when the catalog is empty.
 */
export function activeModule(modules: readonly ModuleRecord[], path: string): ModuleRecord | undefined {
  return modules.find((module) => module.navItems.some((item) => isCurrentNavItem(item, path))) ?? modules[0];
}

/** Where selecting a module leads; undefined when it has no nav item. */
export function moduleEntry(module: ModuleRecord): string | undefined {
  return module.navItems[0]?.route;
}
