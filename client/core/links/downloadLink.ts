import { insideHost, invoke } from '../bridge';
import { apiUrl } from '../config';

export const LINK_REFUSED = 'Lien de téléchargement refusé : il ne mène pas au service';

/** A download link the client will not open; its text is the French one above. */
export class LinkRefused extends Error {
  constructor() {
    super(LINK_REFUSED);
  }
}

/**
 * The origins whose links the client opens: the business API's, which hands out the
 * download links and serves the files. The deployments have no storage origin of their
 * own; one that serves files elsewhere adds its origin here.
 */
export const DOWNLOAD_ORIGINS: readonly string[] = [new URL(apiUrl).origin];

/**
 * Whether the service's download `link` may be opened: an http(s) URL, without user name
 * or password, on one of `origins`. Anything else (another site, `mailto:`, a loopback
 * port, a `file:` path) would have the system open whatever the service, or whoever
 * answers in its place, chose.
 */
export function openableLink(link: string, origins: readonly string[] = DOWNLOAD_ORIGINS): boolean {
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return false;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return false;
  if (url.username !== '' || url.password !== '') return false;
  return origins.includes(url.origin);
}

/**
 * Open a download link the service handed out. Inside the host the link goes to the
 * system's browser directly: it arrives after the click's user gesture has ended, when
 * the web view would block a new window. Throw LinkRefused for a link off the service's
 * origins, and the host's refusal unchanged.
 */
export async function openDownloadLink(link: string): Promise<void> {
  if (!openableLink(link)) throw new LinkRefused();
  if (insideHost()) await invoke('plugin:shell|open', { path: link });
  else window.open(link, '_blank');
}
