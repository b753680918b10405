/**
 * Performs one business-API call for a queued intent; must be safe to repeat. `key` names
 * the queued intent (its queue row's id) and is the same at every delivery: handlers send it
 * as the call's idempotency key so that the service applies a repeated delivery once.
 */
export type IntentHandler = (payload: unknown, key?: string) => Promise<unknown>;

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

/** Run the handler of `name` with `payload` and wait for it. Throw when no handler holds the name. */
export async function dispatchIntent(name: string, payload: unknown, key?: string): Promise<void> {
  const handler = handlers.get(name);
  if (!handler) throw new Error(`unknown offline queue operation: ${name}`);
  await handler(payload, key);
}
