import { memo, useDeferredValue, useLayoutEffect, useRef, type ComponentType } from 'react';
import { ViewShown } from './viewShown';

// Drawn again only by its own state and contexts: showing or hiding the view around it
// does not draw it again.
const Content = memo(function Content({ component: View }: { component: ComponentType }) {
  return <View />;
});

/**
 * A view kept drawn while another shows in its place (a kept route's view, a kept side
 * panel): over the whole of its positioned parent, hidden while `shown` is false. Hidden is
 * `visibility: hidden` (layout.css): out of sight, out of reach of the pointer, the keyboard
 * and assistive technology, and still laid out, so that showing it again restyles it but
 * lays nothing out anew.
 */
export function KeptView({ component, shown }: { component: ComponentType; shown: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  // Keys typed must not reach a view the user left: the focus it held goes with it.
  useLayoutEffect(() => {
    const focused = document.activeElement;
    if (!shown && focused instanceof HTMLElement && box.current?.contains(focused)) focused.blur();
  }, [shown]);
  // Shown again at once, and only that: what the view does once shown (follow its live
  // queries again, take the focus it waited for) in a render of its own, behind the one
  // that puts it on screen.
  const settled = useDeferredValue(shown);
  return (
    <div ref={box} className={shown ? 'kept-view' : 'kept-view kept-view-hidden'}>
      <ViewShown value={shown && settled}>
        <Content component={component} />
      </ViewShown>
    </div>
  );
}
