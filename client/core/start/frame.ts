/** How long work that waits for a frame waits at most: a hidden or minimised window draws none. */
export const FRAME_WAIT_LIMIT_MS = 250;

/**
 * Resolve in a task after the next frame has been drawn, or after `limitMs` when no frame
 * comes. For start-up work that would hold the page's thread while that frame is drawn.
 */
export function afterNextFrame(limitMs = FRAME_WAIT_LIMIT_MS): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limitMs);
    if (typeof requestAnimationFrame !== 'function') return;
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}
