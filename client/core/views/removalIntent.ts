import { api, ApiError } from '../api';
import { enqueue, type Intent } from '../queue';
import { refusedForGood, setAside } from '../queue/failed';
import { getDb } from '../replica';

/**
 * How the removals of a scope reach the service: one intent, whose payload each removal
 * gives. A removal that cannot go when it must (the window closing, the session ending)
 * waits in the offline queue as this intent, which the module's record declares so that
 * the queue can send it whatever view is open.
 */
export type RemovalIntent = Intent;

/**
 * The intent of a deletion on the service: DELETE on the path the payload names. A thing
 * already gone (404, 410) counts as deleted: a removal delivered again after its first
 * answer was lost is done, not refused.
 */
export function deletionIntent(name: string, path: (payload: Record<string, unknown>) => string): RemovalIntent {
  return {
    name,
    handler: async (payload, delivery) => {
      try {
        await api.del(path(payload as Record<string, unknown>), delivery);
      } catch (failure) {
        if (!(failure instanceof ApiError && (failure.status === 404 || failure.status === 410))) throw failure;
      }
    },
  };
}

/**
 * Keep a removal that did not go through (`failure`) in the replica as its intent: queued
 * to be sent later, or, refused for good, set aside under `key` with the refused intents,
 * where the user sees it. Never throws.
 */
export async function keepForLater(intent: RemovalIntent, key: string, payload: Record<string, unknown>, failure: unknown): Promise<void> {
  try {
    if (refusedForGood(failure)) await setAside(getDb(), key, intent.name, JSON.stringify(payload), failure);
    else await enqueue(intent.name, payload);
  } catch (error) {
    console.error('[tavrin] a removal that did not go through could not be kept:', error);
  }
}
