import type { ModuleRecord } from '../catalog';

/** Module ids in the order the catalog lists them; the first one is where users land. */
export const CATALOG_ORDER = [
  'feed',
  'rental',
  'documents',
  'vault',
  'chat',
  'calendar',
  'contacts',
  'import',
  'marketplace',
  'accounting',
  'syndic',
  'settings',
  'acme-astreinte',
] as const;

// Loading a module's code is what registers its intents, so this must be evaluated before
// the boot sequence starts.
const folders = import.meta.glob<Record<string, unknown>>('../../modules/*/index.{ts,tsx}', { eager: true });

/** "acme-astreinte" → "acmeAstreinteModule": the name a module folder exports its record under. */
export function recordExportName(id: string): string {
  return `${id.replace(/-([a-z0-9])/g, (_, next: string) => next.toUpperCase())}Module`;
}

/**
 * The records of the module folders present, in catalog order. Throw when a folder does
 * not export its record under the expected name.
 */
export function installedModules(found: Record<string, Record<string, unknown>> = folders): ModuleRecord[] {
  return CATALOG_ORDER.flatMap((id) => {
    const exports = found[`../../modules/${id}/index.ts`] ?? found[`../../modules/${id}/index.tsx`];
    if (!exports) return [];
    const record = exports[recordExportName(id)];
    if (typeof record !== 'object' || record === null) {
      throw new Error(`client/modules/${id} exports no module record named ${recordExportName(id)}`);
    }
    return [record as ModuleRecord];
  });
}
