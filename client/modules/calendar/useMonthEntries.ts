import { useCallback, useEffect, useState } from 'react';
import { api } from '../../core/api';
import { readEntries, type CalendarEntry } from './entries';
import { eventsPath } from './month';

interface Loaded {
  path: string;
  entries: CalendarEntry[] | null;
  error: unknown;
}

/**
 * The entries of a month's fetch window, null while they load. An answer is kept under the
 * path it answers, so one arriving after the month changed again, after a retry, or after
 * the view closed, is never shown.
 */
export function useMonthEntries(month: Date): { entries: CalendarEntry[] | null; error: unknown; retry: () => void } {
  const [attempt, setAttempt] = useState(0);
  const path = eventsPath(month);
  const request = `${attempt}:${path}`;
  const [loaded, setLoaded] = useState<Loaded>({ path: '', entries: null, error: null });

  useEffect(() => {
    let current = true;
    api
      .get(path)
      .then(readEntries)
      .then(
        (entries) => current && setLoaded({ path: request, entries, error: null }),
        (error: unknown) => current && setLoaded({ path: request, entries: null, error }),
      );
    return () => {
      current = false;
    };
  }, [path, request]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const current = loaded.path === request ? loaded : { entries: null, error: null };
  return { entries: current.entries, error: current.error, retry };
}
