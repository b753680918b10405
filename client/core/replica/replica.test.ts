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
let status: typeof import('./syncStatus');
beforeEach(async () => {
  vi.resetModules();
  replica = await import('./index');
  status = await import('./syncStatus');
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
    ['a number for key: none', null, {}, { body: ['{"key":12345}'] }, null, true, false],
    ['an empty key: none', null, {}, { body: ['{"key":""}'] }, null, true, false],
    ['a blank key: none', null, {}, { body: ['{"key":"   "}'] }, null, true, false],
    ['a key with a NUL: none', null, {}, { body: ['{"key":"ab\\u0000cd"}'] }, null, true, false],
    ['a key longer than the store keeps: none', null, {}, { body: [`{"key":"${'k'.repeat(1281)}"}`] }, null, true, false],
    ['an object for key: none', null, {}, { body: ['{"key":{"value":"k"}}'] }, null, true, false],
    ['a stored number: fetched and saved', 12345, {}, keyFromApi, 'k-api', true, true],
    ['a stored blank: fetched and saved', ' ', {}, keyFromApi, 'k-api', true, true],
  ])('%s', async (_, stored, failing, keyAnswer, key, askedApi, saved) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { calls, requests, store } = installFakeHost({ routes: { 'GET /api/v1/sync/db-key': keyAnswer }, failing });
    if (stored !== null) store.set('user-1', stored as string);
    expect(await replica.obtainDbKey('user-1')).toBe(key);
    expect(calls[0]).toEqual({ cmd: 'load_db_key', args: { keyId: 'user-1' } });
    expect(requestLines(requests)).toEqual(askedApi ? ['GET /api/v1/sync/db-key'] : []);
    expect(calls.filter((c) => c.cmd === 'store_db_key')).toEqual(saved ? [{ cmd: 'store_db_key', args: { keyId: 'user-1', key: 'k-api' } }] : []);
    // Every way to no key leaves a trace on the console and in the host log, never the key.
    const unencrypted = '[tavrin] db encryption key unavailable — opening the local database UNENCRYPTED';
    expect(warn.mock.calls.map((c) => c[0])).toEqual(key === null ? [unencrypted] : []);
    const logged = calls.filter((c) => c.cmd === 'plugin:log|log').map((c) => c.args as { level: number; message: string });
    expect(logged.filter((r) => r.message.startsWith(unencrypted)).length).toBe(key === null ? 1 : 0);
    expect(logged.every((r) => r.level === 4 && !r.message.includes('12345') && !r.message.includes('kkkk'))).toBe(true);
  });
});

describe('usable database keys', () => {
  it.each([
    ['hex', 'a3f9'.repeat(16), true],
    ['with a quote and accents', "clé d'accès ✓", true],
    ['as long as the store keeps', 'k'.repeat(1280), true],
    ['one longer', 'k'.repeat(1281), false],
    ['empty', '', false],
    ['blank', ' \t ', false],
    ['a line break inside', 'ab\ncd', false],
    ['a DEL inside', 'ab\u007fcd', false],
    ['a number', 12345, false],
    ['null', null, false],
  ])('%s', (_, value, usable) => {
    expect(replica.usableDbKey(value)).toBe(usable);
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

  it('tells whether the open replica is unencrypted, and forgets it when closed', async () => {
    const seen: boolean[] = [];
    replica.subscribePlainReplica(() => seen.push(replica.currentPlainReplica()));
    expect(replica.currentPlainReplica()).toBe(false);
    replica.openDb('u1', null);
    replica.openDb('u1', 'k');
    expect(replica.currentPlainReplica()).toBe(true);
    await replica.closeReplica('clear');
    replica.openDb('u1', 'k');
    expect(replica.currentPlainReplica()).toBe(false);
    replica.openDb('u1', null);
    await replica.closeReplica('keep');
    replica.openDb('u2', null);
    await replica.closeReplica('keep');
    expect(seen).toEqual([true, false, true, false]);
  });

  it('clears, closes and drops the handle, and the next open is a fresh one', async () => {
    replica.openDb('u1', null);
    const db = replica.getDb() as FakeDatabase;
    expect(db.options).toEqual({ dbFilename: 'tavrin-u1-plain.db' });
    db.emitStatus({ connected: true });
    expect(status.currentSyncStatus().connected).toBe(true);
    await replica.closeReplica('clear');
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
    await expect(replica.closeReplica('clear')).rejects.toThrow('file is not a database');
    expect(db.events).toContain('close');
    expect(replica.hasReplica()).toBe(false);
  });
});

describe('a fresh worker after the first synchronisation', () => {
  const synced = { hasSynced: true, connected: true, dataFlowStatus: { downloading: false, uploading: false } };

  it.each([
    ['a large file: opened again once, the status carried over', 64 * 2 ** 20, true],
    ['a small file: kept as it is', 64 * 2 ** 20 - 1, false],
  ])('%s', async (_, bytes, handedOver) => {
    replica.openDb('u1', 'k');
    const first = replica.getDb() as FakeDatabase;
    first.onRead = (sql) => (sql.includes('page_count * page_size') ? [{ bytes }] : []);
    await vi.waitFor(() => expect(replica.currentReplicaHealth().state).toBe('ready'));
    vi.useFakeTimers({ toFake: ['setTimeout'] });
    first.emitStatus({ ...synced, dataFlowStatus: { downloading: false, uploading: true } });
    first.emitStatus(synced);
    first.emitStatus(synced);
    // The views first read the new rows from the worker that wrote them.
    await vi.advanceTimersByTimeAsync(1000);
    expect(replica.getDb()).toBe(first);
    await vi.advanceTimersByTimeAsync(1000);
    vi.useRealTimers();
    if (!handedOver) {
      expect(replica.getDb()).toBe(first);
      expect(first.events).toEqual([]);
      return;
    }
    const second = replica.getDb() as FakeDatabase;
    expect(second).not.toBe(first);
    const reads: string[] = [];
    second.onRead = (sql) => {
      reads.push(sql);
      return [];
    };
    expect(second.options).toEqual(first.options);
    await vi.waitFor(() => expect(first.events).toEqual(['disconnect', 'close']));
    // Served what was asked of it before it let go of the file.
    expect(first.executed.map((e) => e.sql)).toEqual(['SELECT 1']);
    // The views go on showing a synchronised replica until the new sync client tells.
    expect(status.currentSyncStatus().hasSynced).toBe(true);
    second.emitStatus({ connected: false });
    expect(status.currentSyncStatus().hasSynced).toBe(true);
    second.emitStatus({ ...synced, connected: false });
    expect(status.currentSyncStatus().connected).toBe(false);
    // Trusted without reading every page again (the page has just written them), and once:
    // the new worker's replica is synchronised already.
    await vi.waitFor(() => expect(replica.currentReplicaHealth().state).toBe('ready'));
    expect(reads).not.toContain('PRAGMA quick_check');
    second.onRead = first.onRead;
    second.emitStatus(synced);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(replica.getDb()).toBe(second);
  });
});
