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

// The records only: each module's views load when first drawn.
const folders = import.meta.glob<Record<string, unknown>>('../../modules/*/index.{ts,tsx}', { eager: true });

/** "acme-astreinte" → "acmeAstreinteModule": the name a module folder exports its record under. */
export function recordExportName(id: string): string {
  return `${id.replace(/-([a-z0-9])/g, (_, next: string) => next.toUpperCase())}Module`;
}

const folderId = (file: string): string => file.split('/').at(-2) ?? file;

/**
 * The records of the module folders present, in catalog order. Throw when a folder does
 * not export its record under the expected name, or is missing from the catalog order
 * (it would otherwise never be registered).
 */
export function installedModules(found: Record<string, Record<string, unknown>> = folders): ModuleRecord[] {
  const unlisted = Object.keys(found)
    .map(folderId)
    .filter((id) => !(CATALOG_ORDER as readonly string[]).includes(id));
  if (unlisted.length > 0) {
    throw new Error(`client/modules/${unlisted[0]} has no place in CATALOG_ORDER (client/core/shell/installedModules.ts)`);
  }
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
