/**
 * Open incidents, oldest first. The snooze deadline is compared as a date-time, not as
 * raw text: the service writes ISO 8601 ("…T07:00:00.000Z"), and against SQLite's
 * "… 08:00:00" a plain text comparison keeps a passed deadline hidden until the next UTC day.
 */
export const OPEN_INCIDENTS_SQL =
  "SELECT * FROM actionable_items WHERE category = 'INCIDENT' AND status NOT IN ('DONE', 'ARCHIVED') " +
  "AND (snoozed_until IS NULL OR datetime(snoozed_until) < datetime('now')) ORDER BY created_at ASC LIMIT 200";

export interface Incident {
  id: string;
  title: string | null;
  sender_name: string | null;
  created_at: string | null;
}

const HOUR = 3_600_000;

/** How long ago an incident was raised ("à l'instant", "il y a 5 h", "il y a 2 j"); empty when unknown. */
export function incidentAge(createdAt: string | null | undefined, now: number): string {
  if (!createdAt) return '';
  const at = Date.parse(createdAt);
  if (Number.isNaN(at)) return '';
  const hours = Math.floor((now - at) / HOUR);
  if (hours < 1) return "à l'instant";
  if (hours < 24) return `il y a ${hours} h`;
  return `il y a ${Math.floor(hours / 24)} j`;
}

/** The line under the title: sender and age, whichever are known. */
export function incidentByline(incident: Pick<Incident, 'sender_name' | 'created_at'>, now: number): string {
  return [incident.sender_name ?? '', incidentAge(incident.created_at, now)].filter((part) => part !== '').join(' · ');
}
