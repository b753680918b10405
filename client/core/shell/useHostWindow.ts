import { useEffect, useState } from 'react';
import { insideHost } from '../bridge/host';

type HostWindow = typeof import('../bridge/window');

/**
 * The host's window commands, loaded on first use; null outside the host, while they
 * load, and if loading failed (the client then works on without window controls).
 */
export function useHostWindow(): HostWindow | null {
  const [hostWindow, setHostWindow] = useState<HostWindow | null>(null);
  useEffect(() => {
    if (!insideHost()) return;
    let shown = true;
    import('../bridge/window').then(
      (module) => {
        if (shown) setHostWindow(module);
      },
      (error: unknown) => console.error('[tavrin] window controls unavailable:', error),
    );
    return () => {
      shown = false;
    };
  }, []);
  return hostWindow;
}
