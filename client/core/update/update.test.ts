import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { checkForUpdate } from './update';

afterEach(removeFakeBridge);

const pending = { rid: 7, currentVersion: '0.1.1', version: '0.1.2', date: null, body: 'notes', rawJson: {} };

function quietConsole() {
  return {
    info: vi.spyOn(console, 'info').mockImplementation(() => undefined),
    error: vi.spyOn(console, 'error').mockImplementation(() => undefined),
  };
}

describe('update routine', () => {
  it('does nothing outside the host', async () => {
    const { info, error } = quietConsole();
    await checkForUpdate();
    expect(info).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });

  it('stops silently when no update is available', async () => {
    const { info, error } = quietConsole();
    const { calls } = installFakeBridge({ 'plugin:updater|check': () => null });
    await checkForUpdate();
    expect(calls).toEqual([{ cmd: 'plugin:updater|check', args: {} }]);
    expect(info).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });

  it('installs the pending release through a channel it ignores, then relaunches', async () => {
    const { info } = quietConsole();
    const { calls } = installFakeBridge(
      {
        'plugin:updater|check': () => pending,
        'plugin:updater|download_and_install': () => null,
        'plugin:process|restart': () => null,
      },
      { onChannel: (deliver) => deliver({ event: 'Started', data: { contentLength: 10 } }) },
    );
    await checkForUpdate();
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:updater|check', 'plugin:updater|download_and_install', 'plugin:process|restart']);
    expect(calls[1]!.args).toEqual({ rid: 7, onEvent: expect.objectContaining({ id: 1 }) });
    expect(info.mock.calls).toEqual([['[update] 0.1.1 -> 0.1.2 downloading…'], ['[update] installed, relaunching']]);
  });

  it.each([
    ['the check', { 'plugin:updater|check': () => { throw 'Could not fetch a valid release JSON from the remote'; } }, 1],
    ['the download', { 'plugin:updater|check': () => pending, 'plugin:updater|download_and_install': () => { throw 'the update package is not trusted'; } }, 2],
    ['the relaunch', { 'plugin:updater|check': () => pending, 'plugin:updater|download_and_install': () => null }, 3],
  ])('reports a failure of %s on the console and resolves', async (_, handlers, callCount) => {
    const { error } = quietConsole();
    const { calls } = installFakeBridge(handlers);
    await expect(checkForUpdate()).resolves.toBeUndefined();
    expect(calls).toHaveLength(callCount);
    expect(error).toHaveBeenCalledOnce();
    expect(error.mock.calls[0]![0]).toBe('[update] check/install failed');
  });
});
