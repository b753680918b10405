import { useEffect, useState } from 'react';

const timeOfDay = new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });

/** Local time as the status bar shows it: "14:05:09". */
export function formatTime(date: Date): string {
  return timeOfDay.format(date);
}

/** The current time, renewed every second while the calling view is shown. */
export function useNow(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
