export { catalog, createCatalog, type Catalog } from './catalog';
export { MODULE_ID_RULE, checkModuleId } from './moduleId';
export { currentPath, navigate, selectModule, subscribePath } from './location';
export { useActiveModule, useLocationPath, useModules } from './hooks';
export { Routes } from './Routes';
export { useViewShown } from './viewShown';
export { activeModule, fallbackPath, findRoute, isCurrentNavItem, moduleEntry, pathFromHash } from './routing';
export type { ModuleRecord, NavItem, RouteEntry } from './types';
