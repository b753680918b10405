import { useSyncExternalStore } from 'react';
import { catalog, type Catalog } from './catalog';
import { currentPath, subscribePath } from '../location';
import { activeModule } from './routing';
import type { ModuleRecord } from './types';

/** The current location's path; redraws on every change. */
export function useLocationPath(): string {
  return useSyncExternalStore(subscribePath, currentPath);
}

/** The registered modules (registration ends before the first draw). */
export function useModules(source: Catalog = catalog): ModuleRecord[] {
  return source.list();
}

/** The module the current path belongs to, or undefined with an empty catalog. */
export function useActiveModule(source: Catalog = catalog): ModuleRecord | undefined {
  return activeModule(useModules(source), useLocationPath());
}
