import { useCallback, useEffect, useRef, useState } from 'react';
import { api } from '../../core/api';
import { contactsPath, readContacts, type Contact } from './contact';
import { listedContacts } from './search';

export interface ContactList {
  /** The last list received; null while the first or a search-triggered load runs. */
  contacts: Contact[] | null;
  /** The last load's failure, or null. */
  error: unknown;
  /** Loads again for the current search, keeping the list on screen until the answer comes. */
  refresh: () => void;
}

interface Held {
  search: string;
  contacts: Contact[] | null;
  error: unknown;
}

/**
 * The contacts for `search`, loaded again on every change of it. Only the latest load's
 * answer is kept: one that arrives after a newer load started, or after the view closed,
 * is dropped.
 */
export function useContactList(search: string): ContactList {
  const [held, setHeld] = useState<Held>({ search, contacts: null, error: null });
  // A new search starts from nothing on screen, even before its request leaves.
  if (held.search !== search) setHeld({ search, contacts: null, error: null });

  const loads = useRef({ latest: 0, search });

  const request = useCallback((text: string) => {
    const own = loads.current;
    const ticket = ++own.latest;
    api
      .get(contactsPath(text))
      .then(readContacts)
      .then((contacts) => {
        listedContacts.remember(contacts);
        return contacts;
      })
      .then(
        (contacts) => ticket === own.latest && setHeld((before) => ({ ...before, contacts, error: null })),
        (error: unknown) => ticket === own.latest && setHeld((before) => ({ ...before, error })),
      );
  }, []);

  useEffect(() => {
    const own = loads.current;
    own.search = search;
    request(search);
    return () => {
      // Drops whatever is still on its way: the search changed or the view closed.
      own.latest++;
    };
  }, [search, request]);

  const refresh = useCallback(() => {
    setHeld((before) => ({ ...before, error: null }));
    request(loads.current.search);
  }, [request]);

  const current = held.search === search ? held : { contacts: null, error: null };
  return { contacts: current.contacts, error: current.error, refresh };
}
