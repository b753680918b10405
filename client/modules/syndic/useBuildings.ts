import { useReloadable } from '../../core/views';
import { BUILDINGS_PATH, readBuildings, type Building } from './building';
import { listedBuildings } from './search';

export interface BuildingList {
  /** The last list received; null until the first answer. */
  buildings: Building[] | null;
  /** The last load's failure, or null. */
  error: unknown;
  /** Clears the error and loads again, keeping the cards on screen until the answer comes. */
  reload: () => void;
}

// The whole register comes with each answer: the palette keeps it as the latest one.
function readAndList(answer: unknown): Building[] {
  const buildings = readBuildings(answer);
  listedBuildings.clear();
  listedBuildings.remember(buildings);
  return buildings;
}

/** The organisation's buildings, loaded when the view opens and again on `reload`; the latest answer wins. */
export function useBuildings(): BuildingList {
  const { value, error, reload } = useReloadable(BUILDINGS_PATH, readAndList);
  return { buildings: value, error, reload };
}
