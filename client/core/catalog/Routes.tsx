import { useEffect } from 'react';
import type { Catalog } from './catalog';
import { catalog as pageCatalog } from './catalog';
import { useLocationPath } from './hooks';
import { navigate } from './location';
import { fallbackPath, findRoute } from './routing';

/**
 * The main area's view for the current path. Any other path is replaced (not added to
 * the history) by the fallback, so "back" never returns to a dead address.
 */
export function Routes({ catalog = pageCatalog }: { catalog?: Catalog }) {
  const path = useLocationPath();
  const route = findRoute(catalog.routes(), path);
  const fallback = route ? undefined : fallbackPath(catalog.list());

  useEffect(() => {
    if (fallback !== undefined && fallback !== path) navigate(fallback, { replace: true });
  }, [fallback, path]);

  if (!route) return null;
  const View = route.component;
  return <View />;
}
