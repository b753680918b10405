import { catalog, fallbackPath, navigate } from '../catalog';
import { currentSessionState, subscribeSession } from '../session';

/**
 * Send whoever signs in to the first module's first entry ("Flux"), not to the screen the
 * last user of this computer left; a session restored at start keeps its address (a
 * reload keeps the view). The address changes as the state does, before the layout is
 * drawn, so the last user's view never opens for the next one. Return the function that
 * stops it.
 */
export function landSignInsOnFirstModule(): () => void {
  let before = currentSessionState().status;
  return subscribeSession(() => {
    const now = currentSessionState().status;
    if (before === 'anon' && now === 'authed') navigate(fallbackPath(catalog.list()), { replace: true });
    before = now;
  });
}
