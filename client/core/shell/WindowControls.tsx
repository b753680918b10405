import { useHostWindow } from './useHostWindow';

function report(action: Promise<void>): void {
  action.catch((error: unknown) => console.error('[tavrin] window command failed:', error));
}

/** Minimise, maximise/restore and close; inside the host only. */
export function WindowControls() {
  const hostWindow = useHostWindow();
  if (!hostWindow) return null;
  return (
    <div className="window-controls">
      <button type="button" title="Réduire" aria-label="Réduire" onClick={() => report(hostWindow.minimizeWindow())}>
        ─
      </button>
      <button type="button" title="Agrandir" aria-label="Agrandir" onClick={() => report(hostWindow.toggleMaximizeWindow())}>
        ▢
      </button>
      <button
        type="button"
        className="window-close"
        title="Fermer"
        aria-label="Fermer"
        onClick={() => report(hostWindow.closeWindow())}
      >
        ✕
      </button>
    </div>
  );
}
