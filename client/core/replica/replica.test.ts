// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeBridge, type FakeAnswer } from '../../testing/fakeBridge';
import type { FakeDatabase } from '../../testing/fakeDatabase';
import { installFakeHost, requestLines, type Failing } from '../../testing/fakeHost';

vi.mock('./powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

let replica: typeof import('./index');
let status: typeof import('../sync/status');
beforeEach(async () => {
  vi.resetModules();
  replica = await import('./index');
  status = await import('../sync/status');
});
afterEach(removeFakeBridge);

const keyFromApi: FakeAnswer = { body: ['{"key":"k-api"}'] };
const unavailable: Failing = { fails: "Couldn't access platform secure storage: no session" };

describe('obtain database key', () => {
  it.each([
    ['stored', 'k-stored', {}, keyFromApi, 'k-stored', false, false],
    ['absent: fetched and saved', null, {}, keyFromApi, 'k-api', true, true],
    ['store unreadable: fetched and saved', null, { load_db_key: unavailable }, keyFromApi, 'k-api', true, true],
    ['saving fails: used anyway', null, { store_db_key: unavailable }, keyFromApi, 'k-api', true, true],
    ['API refuses: none', null, {}, { status: 503, body: ['{"message":"down"}'] }, null, true, false],
    ['answer without key: none', null, {}, { body: ['{}'] }, null, true, false],
  ])('%s', async (_, stored, failing, keyAnswer, key, askedApi, saved) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { calls, requests, store } = installFakeHost({ routes: { 'GET /api/v1/sync/db-key': keyAnswer }, failing });
    if (stored !== null) store.set('user-1', stored);
    expect(await replica.obtainDbKey('user-1')).toBe(key);
    expect(calls[0]).toEqual({ cmd: 'load_db_key', args: { keyId: 'user-1' } });
    expect(requestLines(requests)).toEqual(askedApi ? ['GET /api/v1/sync/db-key'] : []);
    expect(calls.filter((c) => c.cmd === 'store_db_key')).toEqual(saved ? [{ cmd: 'store_db_key', args: { keyId: 'user-1', key: 'k-api' } }] : []);
    const warned = (keyAnswer as FakeAnswer).status === 503;
    expect(warn.mock.calls.map((c) => c[0])).toEqual(
      warned ? ['[tavrin] db encryption key unavailable — opening the local database UNENCRYPTED'] : [],
    );
  });
});

describe('replica handle', () => {
  it('opens one file per user and key kind, and keeps the first handle', () => {
    expect(() => replica.getDb()).toThrow('local database not opened — openDb must run before any read');
    replica.openDb('u1', "it's");
    const first = replica.getDb() as FakeDatabase;
    replica.openDb('u1', null);
    expect(replica.getDb()).toBe(first);
    expect(first.options).toEqual({ dbFilename: 'tavrin-u1.db', encryptionKey: "it's" });
    expect(replica.replicaFileName('u2', null)).toBe('tavrin-u2-plain.db');
  });

  it('clears, closes and drops the handle, and the next open is a fresh one', async () => {
    replica.openDb('u1', null);
    const db = replica.getDb() as FakeDatabase;
    expect(db.options).toEqual({ dbFilename: 'tavrin-u1-plain.db' });
    db.emitStatus({ connected: true });
    expect(status.currentSyncStatus().connected).toBe(true);
    await replica.closeAndClear();
    expect(db.events).toEqual(['disconnectAndClear', 'close']);
    expect(status.currentSyncStatus()).toBe(status.INITIAL_SYNC_STATUS);
    expect(() => replica.getDb()).toThrow(replica.NOT_OPENED);
    db.emitStatus({ connected: true });
    expect(status.currentSyncStatus()).toBe(status.INITIAL_SYNC_STATUS);
    replica.openDb('u2', 'k2');
    expect(replica.getDb()).not.toBe(db);
  });

  it('drops the handle even when clearing fails', async () => {
    replica.openDb('u1', 'k');
    const db = replica.getDb() as FakeDatabase;
    db.onClear = () => Promise.reject(new Error('file is not a database'));
    await expect(replica.closeAndClear()).rejects.toThrow('file is not a database');
    expect(db.events).toContain('close');
    expect(replica.hasReplica()).toBe(false);
  });
});
