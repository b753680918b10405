import { useEffect, useState } from 'react';
import { api } from '../../core/api';
import { listingPath } from './actions';
import { documentsFrom, type StoredDocument } from './document';
import { isScanning, refreshDelay } from './scan';

export type Listing = { state: 'loading' } | { state: 'failed'; error: unknown } | { state: 'ready'; documents: StoredDocument[] };

const LOADING: Listing = { state: 'loading' };

interface Held {
  request: string;
  listing: Listing;
  /** Automatic refreshes made for this request. */
  refreshes: number;
}

/**
 * The listing of the selected folder, requested again on each change of folder or version;
 * it starts from loading each time, and an answer no longer wanted is dropped. While a file
 * is being scanned, the listing is asked again in the background, less and less often (see
 * `refreshDelay`), keeping the rows shown; this stops when no file is scanned any more, when
 * the refreshes run out, or when the view closes. A failed refresh keeps the rows and waits
 * for the next one.
 */
export function useListing(folder: string, version: number): Listing {
  const request = `${version}:${folder}`;
  const [held, setHeld] = useState<Held>({ request, listing: LOADING, refreshes: 0 });
  if (held.request !== request) setHeld({ request, listing: LOADING, refreshes: 0 });

  useEffect(() => {
    let wanted = true;
    api
      .get(listingPath(folder))
      .then(documentsFrom)
      .then(
        (documents) => wanted && setHeld({ request, listing: { state: 'ready', documents }, refreshes: 0 }),
        (error: unknown) => wanted && setHeld({ request, listing: { state: 'failed', error }, refreshes: 0 }),
      );
    return () => {
      wanted = false;
    };
  }, [folder, request]);

  const current = held.request === request ? held : null;
  const scanning = current?.listing.state === 'ready' && current.listing.documents.some(isScanning);
  const delay = scanning ? refreshDelay(current.refreshes) : null;

  useEffect(() => {
    if (delay === null) return;
    let wanted = true;
    const after = (listing: Listing | null) => (now: Held) =>
      now.request === request ? { request, listing: listing ?? now.listing, refreshes: now.refreshes + 1 } : now;
    const timer = setTimeout(() => {
      api
        .get(listingPath(folder))
        .then(documentsFrom)
        .then(
          (documents) => wanted && setHeld(after({ state: 'ready', documents })),
          () => wanted && setHeld(after(null)),
        );
    }, delay);
    return () => {
      wanted = false;
      clearTimeout(timer);
    };
  }, [delay, current, folder, request]);

  return current?.listing ?? LOADING;
}
