import { useDeferredValue, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { RouteEntry } from './types';
import { ViewShown } from './viewShown';
import type { Catalog } from './catalog';
import { catalog as pageCatalog } from './catalog';
import { useLocationPath } from './hooks';
import { currentPath, navigate } from '../location';
import { fallbackPath, findRoute } from './routing';

// A kept view hidden is `visibility: hidden` (layout.css): out of sight, out of reach of
// the pointer, the keyboard and assistive technology, and still laid out, so that showing
// it again restyles it but lays nothing out anew.
function KeptView({ entry, shown }: { entry: RouteEntry; shown: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  // Keys typed must not reach a view the user left: the focus it held goes with it.
  useLayoutEffect(() => {
    const focused = document.activeElement;
    if (!shown && focused instanceof HTMLElement && box.current?.contains(focused)) focused.blur();
  }, [shown]);
  // Shown again at once; what the view does once shown (follow its live queries again, take
  // the focus it waited for) in a render of its own, behind the one that puts it on screen.
  const settled = useDeferredValue(shown);
  const View = entry.component;
  return (
    <div ref={box} className={shown ? 'kept-view' : 'kept-view kept-view-hidden'}>
      <ViewShown value={shown && settled}>
        <View />
      </ViewShown>
    </div>
  );
}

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
        <KeptView key={entry.path} entry={entry} shown={entry === route} />
      ))}
      {View && <View />}
    </>
  );
}
