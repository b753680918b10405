import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { attachConsole, logStartup } from './log';

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe('client log', () => {
  it('writes the start-up record at Info with the caller location, after attaching the console', async () => {
    const { calls } = installFakeBridge({ 'plugin:event|listen': () => 7, 'plugin:log|log': () => null });
    await logStartup();
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:event|listen', 'plugin:log|log']);
    const record = calls[1]?.args as { level: number; message: string; location?: string };
    expect(record.level).toBe(3);
    expect(record.message).toBe(`TAVRIN started — ${navigator.userAgent}`);
    expect(record.location).toBeTruthy();
  });

  it('copies log events to the console at their level without colour escapes', async () => {
    let deliver: (message: unknown) => void = () => undefined;
    installFakeBridge(
      { 'plugin:event|listen': () => 1, 'plugin:event|unlisten': () => null },
      { onChannel: (fn) => (deliver = fn) },
    );
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const detach = await attachConsole();
    deliver({ event: 'log://log', payload: { level: 4, message: '\u001b[33mattention\u001b[0m' } });
    deliver({ event: 'log://log', payload: { level: 5, message: 'panne' } });
    expect(warn).toHaveBeenCalledWith('attention');
    expect(error).toHaveBeenCalledWith('panne');
    await detach();
  });
});
