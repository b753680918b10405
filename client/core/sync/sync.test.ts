// @vitest-environment node
import { SyncStreamConnectionMethod } from '@powersync/web';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHttp, removeFakeBridge } from '../../testing/fakeBridge';
import type { FakeDatabase } from '../../testing/fakeDatabase';
import { apiUrl } from '../config';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

let sync: typeof import('./index');
let replica: typeof import('../replica');
let status: typeof import('../replica/syncStatus');
beforeEach(async () => {
  vi.resetModules();
  sync = await import('./index');
  replica = await import('../replica');
  status = await import('../replica/syncStatus');
});
afterEach(removeFakeBridge);

describe('connector', () => {
  it('fetches the token with the bearer token and names the configured endpoint', async () => {
    const { requests } = installFakeHttp(() => ({ body: ['{"token":"ps-1","endpoint":"http://elsewhere","expires_at":"x"}'] }));
    (await import('../api')).setBearerToken('session-1');
    const credentials = await sync.createConnector('http://127.0.0.1:8472').fetchCredentials();
    expect(credentials).toEqual({ endpoint: 'http://127.0.0.1:8472', token: 'ps-1' });
    expect(requests[0]!.url).toBe(`${apiUrl}/api/v1/sync/token`);
    expect(requests[0]!.headers).toContainEqual(['authorization', 'Bearer session-1']);
  });

  it('lets a refused token request reach the sync client', async () => {
    installFakeHttp(() => ({ status: 401, body: ['{"message":"jeton expiré"}'] }));
    await expect(sync.createConnector().fetchCredentials()).rejects.toMatchObject({ name: 'ApiError', status: 401 });
  });
});

describe('connect', () => {
  it('connects over WebSocket and clears the last connect failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(sync.connectSync()).rejects.toThrow(replica.NOT_OPENED);
    expect(sync.currentSyncError()).toBe('Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous');
    expect(error.mock.calls[0]![0]).toBe('[tavrin] sync connect failed');

    replica.openDb('u1', 'k');
    // A replica just opened has seen no connect end: it is starting, not offline.
    expect(status.currentConnectAttempted()).toBe(false);
    const db = replica.getDb() as FakeDatabase;
    db.onConnect = () => Promise.reject('socket refused');
    await expect(sync.connectSync()).rejects.toBe('socket refused');
    expect(status.currentConnectAttempted()).toBe(true);
    expect(sync.currentSyncError()).toBe(sync.SYNC_FAILED);

    db.onConnect = () => Promise.resolve();
    await sync.connectSync();
    expect(sync.currentSyncError()).toBeNull();
    expect(db.connects.at(-1)!.options).toEqual({ connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET });
    // The connector's upload passes are the queue's, under the session signed in: none here.
    const getCrudBatch = vi.spyOn(db, 'getCrudBatch');
    await expect(db.connects.at(-1)!.connector.uploadData(db as never)).rejects.toThrow('Requête annulée : la session a pris fin');
    expect(getCrudBatch).not.toHaveBeenCalled();
  });
});
