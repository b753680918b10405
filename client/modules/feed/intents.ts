import { api } from '../../core/api';
import { enqueue, type Delivery, type Intent } from '../../core/queue';

export type RequestedStatus = 'IN_PROGRESS' | 'DONE' | 'ARCHIVED';

interface ItemPayload {
  id: string;
}

// The id becomes one path segment: an id holding "/" or "?" must not reach another route.
const itemPath = (payload: unknown, action: string) => `/api/v1/items/${encodeURIComponent((payload as ItemPayload).id)}/${action}`;

const member = (payload: unknown, name: string) => (payload as Record<string, unknown>)[name];

// The delivery's key makes a repeated delivery count once on the service, and its bearer
// sends it under the session that queued it.
export const setStatus = (payload: unknown, delivery: Delivery) =>
  api.patch(itemPath(payload, 'status'), { status: member(payload, 'status') }, delivery);
export const snooze = (payload: unknown, delivery: Delivery) => api.post(itemPath(payload, 'snooze'), { until: member(payload, 'until') }, delivery);
export const sendReply = (payload: unknown, delivery: Delivery) =>
  api.post(itemPath(payload, 'send-reply'), { reply_body: member(payload, 'reply_body') }, delivery);

/** What the feed queues, for its record. */
export const feedIntents: readonly Intent[] = [
  { name: 'item.status', handler: setStatus },
  { name: 'item.snooze', handler: snooze },
  { name: 'item.reply', handler: sendReply },
];

// The views do not wait: the change shows when the service's row comes back through sync.
function queue(name: string, payload: Record<string, unknown>): void {
  enqueue(name, payload).catch((error: unknown) => console.error(`[tavrin] could not queue ${name}:`, error));
}

export const requestStatus = (id: string, status: RequestedStatus) => queue('item.status', { id, status });
export const requestSnooze = (id: string, until: string) => queue('item.snooze', { id, until });
/** Queue a reply; resolve once it is in the offline queue, throw when it could not be written there. */
export const requestReply = (id: string, replyBody: string): Promise<void> => enqueue('item.reply', { id, reply_body: replyBody });
