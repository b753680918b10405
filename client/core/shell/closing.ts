import { channel, invoke } from '../bridge';
import { closeWindow } from '../bridge/window';
import { settleRemovals, SETTLE_REMOVALS_MS } from '../views/undo';

/** What the host emits when the window is asked to close while the page listens. */
export const CLOSE_REQUESTED = 'tavrin://close-requested';

/**
 * Inside the host: when the window is asked to close, send the removals still waiting for
 * "Annuler" (or keep them in the queue), then close it. The host waits for this, within a
 * bound of its own, before it closes the window anyway. Resolve once listening.
 */
export async function sendBeforeClosing(): Promise<void> {
  let closing = false;
  const requests = channel(() => {
    if (closing) return;
    closing = true;
    void settleRemovals(SETTLE_REMOVALS_MS)
      .catch((error: unknown) => console.error('[tavrin] removals not settled before closing:', error))
      .finally(() => closeWindow().catch((error: unknown) => console.error('[tavrin] the window did not close:', error)));
  });
  await invoke<number>('plugin:event|listen', { event: CLOSE_REQUESTED, target: { kind: 'Any' }, handler: requests });
}
