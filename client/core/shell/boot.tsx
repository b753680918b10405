import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { restoreSession } from '../session';
import { RootView } from './RootView';

/** Start the client and draw the root view into the element "root". */
export function boot(): void {
  const container = document.getElementById('root');
  if (!container) throw new Error('start page has no element "root"');
  // Not awaited: the root view follows the session state as the restore decides it.
  void restoreSession();
  createRoot(container).render(
    <StrictMode>
      <RootView />
    </StrictMode>,
  );
}
