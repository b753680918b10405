import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { insideHost } from '../bridge';
import { activeModule, catalog, currentPath, fallbackPath, findRoute, type ModuleRecord } from '../catalog';
import { loadSyncClient } from '../replica';
import { restoreSession, storedSessionOwner } from '../session';
import { preloadView } from '../views';
import { applyStoredTheme } from '../theme';
import { refuseBrowserGestures } from './browserGestures';
import { landSignInsOnFirstModule } from './landing';
import { RootView } from './RootView';
import { sendBeforeClosing } from './closing';

// A stored session is about to be restored: what its layout needs first (the sync client,
// the view of the address and its module's panel) loads while the credential store
// answers, instead of after the layout has been drawn.
function prepareRestoredLayout(): void {
  loadSyncClient().catch(() => undefined);
  const routes = catalog.routes();
  const route = findRoute(routes, currentPath()) ?? findRoute(routes, fallbackPath(catalog.list()));
  preloadView(route?.component);
  if (route) preloadView(activeModule(catalog.list(), route.path)?.sidePanel);
}

/**
 * Start the client: theme, the browser's link and drop gestures refused, host log and
 * update check in the background, the modules in the catalog (which registers their
 * intents, palette groups, alerts and sign-out forgets, before the session is restored and
 * the queue may send), the landing of each sign-in on the first module, the session
 * restore, then the root view in `container`. Throw when a module id is refused: nothing
 * is drawn then.
 */
export function boot(modules: readonly ModuleRecord[], container = document.getElementById('root')): Root {
  if (!container) throw new Error('start page has no element "root"');
  applyStoredTheme();
  refuseBrowserGestures();
  if (insideHost()) {
    import('../log')
      .then((log) => log.logStartup())
      .catch((error: unknown) => console.error('[tavrin] host log unavailable:', error));
    // Without it the window closes at once, and a removal still waiting for "Annuler" is never sent.
    sendBeforeClosing().catch((error: unknown) => console.error('[tavrin] the window closes without sending what waits:', error));
  }
  import('../update')
    .then((update) => update.checkForUpdate())
    .catch((error: unknown) => console.error('[update] check/install failed', error));
  for (const module of modules) catalog.register(module);
  landSignInsOnFirstModule();
  if (storedSessionOwner() !== null) prepareRestoredLayout();
  // Not awaited: the root view follows the session state as the restore decides it.
  void restoreSession();
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <RootView />
    </StrictMode>,
  );
  return root;
}
