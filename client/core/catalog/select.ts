import { navigate } from '../location';
import { moduleEntry } from './routing';
import type { ModuleRecord } from './types';

/** Open a module at its first nav item, adding a history entry; nothing without one. */
export function selectModule(module: ModuleRecord): void {
  const entry = moduleEntry(module);
  if (entry !== undefined) navigate(entry);
}
