import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { afterNextFrame } from './frame';
import { SESSION_KEY, SESSION_TOKEN_ENTRY, THEME_KEY, WAITING_KEY } from './keys';
import { FIRST_FRAME_LIMIT_MS, startPage, startRecord, startRecordWritten, takeStartReads } from './startPage';

afterEach(() => {
  removeFakeBridge();
  delete window.__TAVRIN_START__;
  delete document.documentElement.dataset.firstView;
  delete document.documentElement.dataset.theme;
  localStorage.clear();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const session = (record: object) => JSON.stringify({ tenantId: 't', email: 'a@b.test', roles: [], expiresAt: '', ...record });

describe('the start page script', () => {
  it.each([
    { stored: {}, theme: 'dark', firstView: 'signed-out', reads: [] },
    { stored: { [THEME_KEY]: 'light' }, theme: 'light', firstView: 'signed-out', reads: [] },
    { stored: { [THEME_KEY]: 'sepia', [WAITING_KEY]: '[]' }, theme: 'dark', firstView: 'signed-out', reads: [] },
    { stored: { [SESSION_KEY]: session({ userId: 'u1' }) }, theme: 'dark', firstView: 'pending', reads: [SESSION_TOKEN_ENTRY, 'u1'] },
    // A token in the record itself (an earlier version's): only the key is read.
    { stored: { [SESSION_KEY]: session({ userId: 'u1', token: 'tok' }) }, theme: 'dark', firstView: 'pending', reads: ['u1'] },
    // What the restore would find unreadable signs nobody in.
    { stored: { [SESSION_KEY]: session({ userId: '' }) }, theme: 'dark', firstView: 'signed-out', reads: [] },
    { stored: { [SESSION_KEY]: '{broken' }, theme: 'dark', firstView: 'signed-out', reads: [] },
    // Unsent work the login view lists: not the view drawn at build time.
    { stored: { [WAITING_KEY]: '[{"userId":"u2","email":"","count":2}]' }, theme: 'dark', firstView: 'pending', reads: [] },
  ])('$stored: theme $theme, first view $firstView, reads $reads', ({ stored, theme, firstView, reads }) => {
    for (const [name, value] of Object.entries(stored)) localStorage.setItem(name, value);
    const { calls } = installFakeBridge({ load_db_key: ({ keyId }) => `value of ${String(keyId)}` });
    startPage(undefined);
    expect(document.documentElement.dataset.theme).toBe(theme);
    expect(document.documentElement.dataset.firstView).toBe(firstView);
    expect(calls.map((c) => c.args.keyId)).toEqual(reads);
  });

  it('hands the reads it began to the restore of the same user, once', async () => {
    localStorage.setItem(SESSION_KEY, session({ userId: 'u1' }));
    installFakeBridge({ load_db_key: ({ keyId }) => `value of ${String(keyId)}` });
    startPage(undefined);
    const reads = takeStartReads('u1');
    expect(reads?.userId).toBe('u1');
    await expect(reads?.token).resolves.toBe(`value of ${SESSION_TOKEN_ENTRY}`);
    await expect(reads?.key).resolves.toBe('value of u1');
    expect(takeStartReads('u1')).toBeNull();
  });

  it('gives another user none of them, and answers a failed read with null', async () => {
    localStorage.setItem(SESSION_KEY, session({ userId: 'u1' }));
    installFakeBridge({
      load_db_key: () => {
        throw 'the store is locked';
      },
    });
    startPage(undefined);
    expect(takeStartReads('u2')).toBeNull();
    expect(takeStartReads('u1')).toBeNull();

    startPage(undefined);
    await expect(takeStartReads('u1')?.key).resolves.toBeNull();
  });

  it('writes the start-up record at the first frame, then runs the client script after it', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const { calls } = installFakeBridge({ 'plugin:log|log': () => null });
    const entry = new URL('./testing/entry.ts', import.meta.url).pathname;
    const ran = vi.fn();
    (globalThis as { startPageEntryRan?: () => void }).startPageEntryRan = ran;
    startPage(entry);
    expect(startRecordWritten()).toBe(true);
    expect(calls).toEqual([]);

    frames.shift()?.(0);
    expect(calls).toEqual([{ cmd: 'plugin:log|log', args: { level: 3, message: startRecord() } }]);
    expect(ran).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(ran).toHaveBeenCalledOnce());
  });

  it('runs the client script at once when the signed-out view stays hidden', async () => {
    vi.stubGlobal('requestAnimationFrame', () => 0);
    localStorage.setItem(SESSION_KEY, session({ userId: 'u1' }));
    installFakeBridge({ load_db_key: () => null });
    const ran = vi.fn();
    (globalThis as { startPageEntryRan?: () => void }).startPageEntryRan = ran;
    startPage(`${new URL('./testing/entry.ts', import.meta.url).pathname}?restoring`);
    // No frame comes, and the time a hidden window waits for one has not passed.
    await vi.waitFor(() => expect(ran).toHaveBeenCalledOnce(), { timeout: FIRST_FRAME_LIMIT_MS / 2 });
  });

  it('runs the client script without a frame once its time is up, as a hidden window draws none', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    vi.stubGlobal('requestAnimationFrame', () => 0);
    const ran = vi.fn();
    (globalThis as { startPageEntryRan?: () => void }).startPageEntryRan = ran;
    startPage(`${new URL('./testing/entry.ts', import.meta.url).pathname}?hidden`);
    vi.advanceTimersByTime(FIRST_FRAME_LIMIT_MS - 1);
    await Promise.resolve();
    expect(ran).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    vi.useRealTimers();
    await vi.waitFor(() => expect(ran).toHaveBeenCalledOnce());
  });
});

describe('afterNextFrame', () => {
  it('resolves after the frame, or once its limit has passed without one', async () => {
    vi.useFakeTimers();
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const settled = vi.fn();
    void afterNextFrame(100).then(settled);
    await vi.advanceTimersByTimeAsync(50);
    expect(settled).not.toHaveBeenCalled();
    frames.shift()?.(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toHaveBeenCalledOnce();

    const late = vi.fn();
    void afterNextFrame(100).then(late);
    await vi.advanceTimersByTimeAsync(100);
    expect(late).toHaveBeenCalledOnce();
  });
});
