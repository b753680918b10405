import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { activationPath, CATALOGUE_PATH, readExtensions, switchRefusal, type MarketplaceExtension } from './extension';

export interface Catalogue {
  /** null until first loaded. */
  extensions: MarketplaceExtension[] | null;
  /** The last failure to load the list, wrapped so that any thrown value can be held; null when there is none. */
  failure: { error: unknown } | null;
  /** The ids of the extensions whose switch is in progress. */
  switching: ReadonlySet<string>;
  /** The refusal text of each extension whose last switch did not go through. */
  refusals: ReadonlyMap<string, string>;
  /** Switch the extension to the opposite of its state; the list is loaded again when the service accepts. */
  toggle: (extension: MarketplaceExtension) => void;
  /** Clears the list's failure and loads it again ("Réessayer"). */
  retry: () => void;
}

const without = <K, V>(map: ReadonlyMap<K, V>, key: K): Map<K, V> => {
  const next = new Map(map);
  next.delete(key);
  return next;
};

/**
 * The marketplace's catalogue, loaded once when the view opens, and its switches. Each
 * card's switch is followed on its own: it is in progress until its own answer, and a
 * refusal stays on its card until that card is switched again or another switch goes
 * through. Answers arriving after the view closed are dropped, and so is a list older than
 * one asked for after it.
 */
export function useCatalogue(): Catalogue {
  const [extensions, setExtensions] = useState<MarketplaceExtension[] | null>(null);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [switching, setSwitching] = useState<ReadonlySet<string>>(new Set());
  const [refusals, setRefusals] = useState<ReadonlyMap<string, string>>(new Map());
  const shown = useRef(false);
  const lastLoad = useRef(0);

  const load = useCallback(() => {
    const load = ++lastLoad.current;
    const current = () => shown.current && load === lastLoad.current;
    return api
      .get(CATALOGUE_PATH)
      .then(readExtensions)
      .then(
        (list) => current() && setExtensions(list),
        (error: unknown) => current() && setFailure({ error }),
      );
  }, []);

  useEffect(() => {
    shown.current = true;
    void load();
    return () => {
      shown.current = false;
    };
  }, [load]);

  const toggle = useCallback(
    (extension: MarketplaceExtension) => {
      const { id } = extension;
      setSwitching((now) => new Set(now).add(id));
      setRefusals((now) => without(now, id));
      void (async () => {
        try {
          await api.patch(activationPath(id), { enabled: !extension.enabled });
          if (!shown.current) return;
          setFailure(null);
          setRefusals(new Map());
          await load();
        } catch (error) {
          if (shown.current) setRefusals((now) => new Map(now).set(id, switchRefusal(error)));
        }
        if (shown.current) {
          setSwitching((now) => {
            const next = new Set(now);
            next.delete(id);
            return next;
          });
        }
      })();
    },
    [load],
  );

  const retry = useCallback(() => {
    setFailure(null);
    void load();
  }, [load]);

  return { extensions, failure, switching, refusals, toggle, retry };
}
