import { useReloadable } from '../../core/views';
import { BUILDINGS_PATH, readBuildings, type Building } from './building';

export interface BuildingList {
  /** The last list received; null until the first answer. */
  buildings: Building[] | null;
  /** The last load's failure, or null. */
  error: unknown;
  /** Clears the error and loads again, keeping the cards on screen until the answer comes. */
  reload: () => void;
}

/** The organisation's buildings, loaded when the view opens and again on `reload`; the latest answer wins. */
export function useBuildings(): BuildingList {
  const { value, error, reload } = useReloadable(BUILDINGS_PATH, readBuildings);
  return { buildings: value, error, reload };
}
