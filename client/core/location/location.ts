/** The path held in a location fragment ("#/rental/leases" or "rental/leases"). */
export function pathFromHash(hash: string): string {
  const fragment = hash.startsWith('#') ? hash.slice(1) : hash;
  return fragment.startsWith('/') ? fragment : `/${fragment}`;
}

// The current view lives in the address fragment, so the web view's back and forward
// move between views and a reload keeps the view.

const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of listeners) listener();
}

/** The path of the current location. */
export function currentPath(): string {
  return pathFromHash(window.location.hash);
}

// A change of fragment fires popstate at once, within the navigation, and hashchange only
// in a later task, which may come after the next frame is drawn: told by the first, the new
// view is in that frame. Listeners are told of both; the path they read is unchanged at the
// second.
const EVENTS = ['popstate', 'hashchange'] as const;

/** Call `listener` whenever the path changes; return the unsubscribe function. */
export function subscribePath(listener: () => void): () => void {
  if (listeners.size === 0) for (const event of EVENTS) window.addEventListener(event, notify);
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) for (const event of EVENTS) window.removeEventListener(event, notify);
  };
}

/** Go to `path`, adding a history entry, or replacing the current one with `replace`. */
export function navigate(path: string, { replace = false } = {}): void {
  if (replace) {
    // replaceState fires no hashchange, so listeners are told here.
    window.history.replaceState(window.history.state, '', `#${path}`);
    notify();
  } else {
    window.location.hash = path;
  }
}
