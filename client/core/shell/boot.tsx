import { StrictMode, useLayoutEffect, type ReactNode } from 'react';
import { createRoot, hydrateRoot, type Root } from 'react-dom/client';
import { insideHost } from '../bridge';
import { activeModule, catalog, currentPath, fallbackPath, findRoute, type ModuleRecord } from '../catalog';
import { currentSessionState, currentWaitingWork, restoreSession, storedSessionOwner } from '../session';
import { afterNextFrame } from '../start/frame';
import { preloadView } from '../views';
import { applyStoredTheme } from '../theme';
import { refuseBrowserGestures } from './browserGestures';
import { landSignInsOnFirstModule } from './landing';
import { RootView } from './RootView';
import { sendBeforeClosing } from './closing';

// A stored session is about to be restored: what its layout draws first (the view of the
// address and its module's panel) loads while the credential store answers, instead of
// after the layout has been drawn. The sync client's code waits for the layout's first
// frame (see replica/powersync.ts).
function prepareRestoredLayout(): void {
  const routes = catalog.routes();
  const route = findRoute(routes, currentPath()) ?? findRoute(routes, fallbackPath(catalog.list()));
  preloadView(route?.component);
  if (route) preloadView(activeModule(catalog.list(), route.path)?.sidePanel);
}

// The start page's style keeps its signed-out view hidden while its script knows that the
// client draws another view first: no longer once the client's first commit has replaced
// it, before that commit is drawn. (It draws no element: the view taken over is the same.)
function TakingOver({ children }: { children: ReactNode }) {
  useLayoutEffect(() => {
    delete document.documentElement.dataset.firstView;
  }, []);
  return children;
}

// The start page holds the signed-out view, drawn at build time, and its script has shown
// it: taken over as it is when it is what the root view draws first, else drawn over.
function showsDrawnView(container: HTMLElement): boolean {
  return (
    container.firstElementChild !== null &&
    document.documentElement.dataset.firstView === 'signed-out' &&
    currentSessionState().status === 'anon' &&
    currentWaitingWork().length === 0
  );
}

/**
 * Start the client: theme, the browser's link and drop gestures refused, the modules in the
 * catalog (which registers their intents, palette groups, alerts and sign-out forgets, before
 * the session is restored and the queue may send), the landing of each sign-in on the first
 * module, the session restore, then the root view in `container` (taking over the signed-out
 * view the start page shows, when it is the one drawn first); the host log's console and the
 * update check once the first frame is drawn. Throw when a module id is refused: nothing is
 * drawn then.
 */
export function boot(modules: readonly ModuleRecord[], container = document.getElementById('root')): Root {
  if (!container) throw new Error('start page has no element "root"');
  applyStoredTheme();
  refuseBrowserGestures();
  if (insideHost()) {
    // Without it the window closes at once, and a removal still waiting for "Annuler" is never sent.
    sendBeforeClosing().catch((error: unknown) => console.error('[tavrin] the window closes without sending what waits:', error));
  }
  try {
    for (const module of modules) catalog.register(module);
  } catch (error) {
    container.replaceChildren();
    throw error;
  }
  landSignInsOnFirstModule();
  if (storedSessionOwner() !== null) prepareRestoredLayout();
  // Not awaited: the root view follows the session state as the restore decides it.
  void restoreSession();
  void afterNextFrame().then(() => {
    if (insideHost()) {
      import('../log')
        .then((log) => log.logStartup())
        .catch((error: unknown) => console.error('[tavrin] host log unavailable:', error));
    }
    import('../update')
      .then((update) => update.checkForUpdate())
      .catch((error: unknown) => console.error('[update] check/install failed', error));
  });
  const view = (
    <StrictMode>
      <TakingOver>
        <RootView />
      </TakingOver>
    </StrictMode>
  );
  if (showsDrawnView(container)) return hydrateRoot(container, view);
  const root = createRoot(container);
  root.render(view);
  return root;
}
