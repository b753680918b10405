import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { listenToHostEvent } from './hostEvent';

afterEach(removeFakeBridge);

describe('listening to a host event', () => {
  it('hands over each payload, then stops with the id the host gave, closing its channel', async () => {
    let deliver: (message: unknown) => void = () => undefined;
    const closed: number[] = [];
    const { calls } = installFakeBridge(
      { 'plugin:event|listen': () => 42, 'plugin:event|unlisten': () => null },
      { onChannel: (fn) => (deliver = fn), onClose: (id) => closed.push(id) },
    );
    const heard: unknown[] = [];
    const stop = await listenToHostEvent('notification://activated', (payload) => heard.push(payload));
    deliver({ event: 'notification://activated', payload: { target: 'feed:1' } });
    // Whatever the host sends is handed over as it is; a message without payload gives none.
    deliver(null);
    deliver('not an event');
    expect(heard).toEqual([{ target: 'feed:1' }, undefined, undefined]);
    expect(calls[0]).toEqual({ cmd: 'plugin:event|listen', args: { event: 'notification://activated', target: { kind: 'Any' }, handler: { id: 1, close: expect.any(Function) } } });

    await stop();
    expect(closed).toEqual([1]);
    expect(calls[1]).toEqual({ cmd: 'plugin:event|unlisten', args: { event: 'notification://activated', eventId: 42 } });
  });

  it('rejects with the host\'s text when it refuses, and leaves no channel open', async () => {
    const closed: number[] = [];
    installFakeBridge(
      {
        'plugin:event|listen': () => {
          throw 'event plugin refused';
        },
      },
      { onClose: (id) => closed.push(id) },
    );
    await expect(listenToHostEvent('log://log', () => undefined)).rejects.toBe('event plugin refused');
    expect(closed).toEqual([1]);
  });
});
