import { listedSource } from '../../core/palette';
import type { Building } from './building';

/** What the palette opens the buildings view with: the building to edit. */
export const BUILDING_TARGET = 'syndic.building';

const where = (building: Building) => [building.address, [building.postalCode, building.city].filter(Boolean).join(' ')].filter(Boolean).join(', ');

/** The buildings the view has received from the service this session. */
export const listedBuildings = listedSource<Building>({
  kind: 'buildings',
  label: 'Résidences',
  icon: 'building',
  route: '/syndic/buildings',
  target: BUILDING_TARGET,
  describe: (building) => ({ id: building.id, title: building.name, detail: where(building) }),
});
