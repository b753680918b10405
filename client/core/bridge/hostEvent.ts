import { channel, invoke } from './host';

/**
 * Hear the host's `event` ("log://log"): `onPayload` gets each event's payload, as the host
 * sent it (outside input: read it with care). Resolve, once the host listens, with the
 * function that stops listening, which resolves once the host has stopped; reject with the
 * host's text when it refuses to listen.
 */
export async function listenToHostEvent(event: string, onPayload: (payload: unknown) => void): Promise<() => Promise<void>> {
  const events = channel((raw) => onPayload((raw as { payload?: unknown } | null)?.payload));
  let eventId: number;
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, target: { kind: 'Any' }, handler: events });
  } catch (refused) {
    events.close();
    throw refused;
  }
  return async () => {
    events.close();
    await invoke('plugin:event|unlisten', { event, eventId });
  };
}
