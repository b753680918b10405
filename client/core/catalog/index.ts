export { catalog, createCatalog, type Catalog, type Registries } from './catalog';
export { MODULE_ID_RULE, checkModuleId } from './moduleId';
// Where the user is: the modules navigate through the catalog's surface.
export { currentPath, navigate, subscribePath } from '../location';
export { selectModule } from './select';
export { useActiveModule, useLocationPath, useModules } from './hooks';
export { KeptView } from './KeptView';
export { Routes } from './Routes';
export { useViewShown } from './viewShown';
export { activeModule, fallbackPath, findRoute, isCurrentNavItem, moduleEntry } from './routing';
export type { ModuleRecord, NavItem, RouteEntry } from './types';
