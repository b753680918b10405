import { api } from '../../core/api';
import { enqueue, type Delivery, type Intent } from '../../core/queue';

export const SNOOZE_INTENT = 'acme-astreinte.snooze';

interface SnoozePayload {
  id: string;
  until: string;
}

/** Postpone an incident on the service, under the delivery's session; a repeated delivery counts once. */
export function snoozeIncident(payload: unknown, delivery: Delivery): Promise<unknown> {
  const { id, until } = payload as SnoozePayload;
  // The id becomes one path segment, whatever characters it holds.
  return api.post(`/api/v1/items/${encodeURIComponent(id)}/snooze`, { until }, delivery);
}

/** The postponement, for the module's record. */
export const snoozeIntent: Intent = { name: SNOOZE_INTENT, handler: snoozeIncident };

/** Tomorrow at 08:00 local time, as an ISO 8601 UTC timestamp with milliseconds. */
export function tomorrowAtEight(now: Date): string {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 8, 0, 0, 0).toISOString();
}

/** Queue the postponement; the incident leaves the list once the service's row comes back. */
export function postponeIncident(id: string, now = new Date()): void {
  enqueue(SNOOZE_INTENT, { id, until: tomorrowAtEight(now) }).catch((error: unknown) =>
    console.error(`[tavrin] could not queue ${SNOOZE_INTENT}:`, error),
  );
}
