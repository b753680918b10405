import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { BUILDINGS_PATH, readBuildings, type Building } from './building';

export interface BuildingList {
  /** The last list received; null until the first answer. */
  buildings: Building[] | null;
  /** The last load's failure, or null. */
  error: unknown;
  /** Clears the error and loads again, keeping the cards on screen until the answer comes. */
  reload: () => void;
}

/**
 * The organisation's buildings, loaded when the view opens and again on `reload`. Only the
 * latest load's answer is kept: one overtaken by a newer load, or arriving after the view
 * closed, is dropped.
 */
export function useBuildings(): BuildingList {
  const [buildings, setBuildings] = useState<Building[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const loads = useRef({ latest: 0 });

  const request = useCallback(() => {
    const own = loads.current;
    const ticket = ++own.latest;
    api
      .get(BUILDINGS_PATH)
      .then(readBuildings)
      .then(
        (list) => ticket === own.latest && setBuildings(list),
        (failure: unknown) => ticket === own.latest && setError(failure),
      );
  }, []);

  useEffect(() => {
    const own = loads.current;
    request();
    return () => {
      // Drops whatever is still on its way: the view closed.
      own.latest++;
    };
  }, [request]);

  const reload = useCallback(() => {
    setError(null);
    request();
  }, [request]);

  return { buildings, error, reload };
}
