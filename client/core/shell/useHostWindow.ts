import { useSyncExternalStore } from 'react';
import { insideHost } from '../bridge/host';
import * as hostWindow from '../bridge/window';

type HostWindow = typeof hostWindow;

// Whether the page is inside the host does not change while it is shown.
const unchanging = () => () => undefined;
// The start page's signed-out view, drawn at build time, is the host's: with its controls.
const drawnForTheHost = () => true;

/** The host's window commands; null outside the host (the client then has no window controls). */
export function useHostWindow(): HostWindow | null {
  return useSyncExternalStore(unchanging, insideHost, drawnForTheHost) ? hostWindow : null;
}
