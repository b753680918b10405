import { catalog, navigate, type Catalog } from '../catalog';
import type { PaletteHit, PaletteSource } from './sources';

/** Every module and each of its entries: "Comptabilité › Journal" opens the journal. */
export function moduleHits(source: Catalog = catalog): PaletteHit[] {
  return source.list().flatMap((module) =>
    module.navItems.map((item) => ({
      id: `${module.id}:${item.route}`,
      title: item.label === module.label ? module.label : `${module.label} › ${item.label}`,
      open: () => navigate(item.route),
    })),
  );
}

export const moduleSource: PaletteSource = {
  kind: 'modules',
  label: 'Modules',
  icon: 'layout-grid',
  search: async () => moduleHits(),
};
