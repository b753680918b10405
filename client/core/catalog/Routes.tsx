import { useEffect, useState } from 'react';
import type { RouteEntry } from './types';
import { KeptView } from './KeptView';
import type { Catalog } from './catalog';
import { catalog as pageCatalog } from './catalog';
import { useLocationPath } from './hooks';
import { currentPath, navigate } from '../location';
import { fallbackPath, findRoute } from './routing';

/**
 * The main area's view for the current path. Any other path is replaced (not added to
 * the history) by the fallback, so "back" never returns to a dead address. A route that
 * is `kept` stays drawn, hidden, once shown.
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

  // The kept views shown so far, in the order they were first shown; gone with this component.
  const [kept, setKept] = useState<readonly RouteEntry[]>([]);
  if (route?.kept && !kept.includes(route)) setKept([...kept, route]);

  const View = route && !route.kept ? route.component : null;
  return (
    <>
      {kept.map((entry) => (
        <KeptView key={entry.path} component={entry.component} shown={entry === route} />
      ))}
      {View && <View />}
    </>
  );
}
