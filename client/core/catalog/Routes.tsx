import { useEffect } from 'react';
import type { Catalog } from './catalog';
import { catalog as pageCatalog } from './catalog';
import { useLocationPath } from './hooks';
import { currentPath, navigate } from '../location';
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
    // A path chosen since this draw (a click on the rail as soon as it showed) is newer than
    // the one this fallback replaces; its own draw decides.
    if (fallback !== undefined && fallback !== path && currentPath() === path) navigate(fallback, { replace: true });
  }, [fallback, path]);

  if (!route) return null;
  const View = route.component;
  return <View />;
}
