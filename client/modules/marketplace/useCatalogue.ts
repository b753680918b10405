import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { activationPath, CATALOGUE_PATH, readExtensions, type MarketplaceExtension } from './extension';

export interface Catalogue {
  /** null until first loaded. */
  extensions: MarketplaceExtension[] | null;
  /** The last failure, wrapped so that any thrown value can be held; null when there is none. */
  failure: { error: unknown } | null;
  /** The id of the extension whose switch is in progress. */
  switching: string | null;
  /** Switch the extension to the opposite of its state; the list is loaded again when the service accepts. */
  toggle: (extension: MarketplaceExtension) => void;
}

/**
 * The marketplace's catalogue, loaded once when the view opens, and its switches. Only one
 * switch is marked as in progress: a second one takes the mark, and the first to end clears
 * it. Answers arriving after the view closed are dropped, and so is a list older than one
 * asked for after it.
 */
export function useCatalogue(): Catalogue {
  const [extensions, setExtensions] = useState<MarketplaceExtension[] | null>(null);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const [switching, setSwitching] = useState<string | null>(null);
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
      setSwitching(extension.id);
      void (async () => {
        try {
          await api.patch(activationPath(extension.id), { enabled: !extension.enabled });
          if (!shown.current) return;
          setFailure(null);
          await load();
        } catch (error) {
          if (shown.current) setFailure({ error });
        }
        if (shown.current) setSwitching(null);
      })();
    },
    [load],
  );

  return { extensions, failure, switching, toggle };
}
