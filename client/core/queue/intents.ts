import { SessionEnded, type Bearer } from '../api';

/**
 * How one intent is delivered: `idempotencyKey` names the queued intent (its queue row's
 * id) and is the same at every delivery; `bearer` is the session the intent belongs to. A
 * handler passes both on as its call's request options, so that the service applies a
 * repeated delivery once and the call goes under that session or not at all.
 */
export interface Delivery {
  idempotencyKey: string;
  bearer: Bearer;
}

/** Performs one business-API call for a queued intent; must be safe to repeat. */
export type IntentHandler = (payload: unknown, delivery: Delivery) => Promise<unknown>;

/** An intent as a module declares it in its record: the name it is queued under and its handler. */
export interface Intent {
  name: string;
  handler: IntentHandler;
}

const handlers = new Map<string, IntentHandler>();

/**
 * Register the handler of an intent. Registering the same handler again changes nothing;
 * throw when another handler holds the name.
 */
export function registerIntent(name: string, handler: IntentHandler): void {
  const known = handlers.get(name);
  if (known && known !== handler) throw new Error(`intent "${name}" is already registered by another module`);
  handlers.set(name, handler);
}

/**
 * Run `handler` with `payload` and wait for it. Throw SessionEnded, running nothing, when
 * the delivery's session has ended.
 */
export async function deliverIntent(handler: IntentHandler, payload: unknown, delivery: Delivery): Promise<void> {
  if (delivery.bearer.ended.aborted) throw new SessionEnded();
  await handler(payload, delivery);
}

/**
 * Run the handler of `name` with `payload` and wait for it. Throw SessionEnded, running
 * nothing, when the delivery's session has ended; throw when no handler holds the name.
 */
export async function dispatchIntent(name: string, payload: unknown, delivery: Delivery): Promise<void> {
  if (delivery.bearer.ended.aborted) throw new SessionEnded();
  const handler = handlers.get(name);
  if (!handler) throw new Error(`unknown offline queue operation: ${name}`);
  await deliverIntent(handler, payload, delivery);
}
