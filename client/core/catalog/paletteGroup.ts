import { navigate } from '../location';
import type { PaletteHit, PaletteSource } from '../palette/sources';
import type { ModuleRecord } from './types';

/** What the group reads: the modules, in catalog order. */
type Listing = { list(): readonly ModuleRecord[] };

/** Every module and each of its entries: "Comptabilité › Journal" opens the journal. */
export function moduleHits(source: Listing): PaletteHit[] {
  return source.list().flatMap((module) =>
    module.navItems.map((item) => ({
      id: `${module.id}:${item.route}`,
      title: item.label === module.label ? module.label : `${module.label} › ${item.label}`,
      open: () => navigate(item.route),
    })),
  );
}

/** The palette's group of the modules of `source`. */
export function moduleSource(source: Listing): PaletteSource {
  return {
    kind: 'modules',
    label: 'Modules',
    icon: 'layout-grid',
    search: async () => moduleHits(source),
  };
}
