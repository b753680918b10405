import { StrictMode } from 'react';
import { renderToString } from 'react-dom/server';
import { setAnon } from '../session/store';
import { RootView } from './RootView';

/**
 * The root view as the client first draws it when nobody is signed in, as HTML: built into
 * the start page (vite.config.ts), whose first frame shows it before the client's code has
 * loaded, and which boot() then takes over as it is. Run at build time only.
 */
export function signedOutMarkup(): string {
  setAnon();
  return renderToString(
    <StrictMode>
      <RootView />
    </StrictMode>,
  );
}
