// Sign-in, the local replica and its key, synchronisation and the offline queue, driven
// in the real program against the sandbox. The scenarios follow one user through
// restarts of the program with the same home; queued intents are the feed's
// "item.status", whose handler the feed registers.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, failRoute, pauseService, putServerRow, resumeService, serverRow } from '../lib/sandbox.ts';
import {
  enqueueInPage,
  filesContaining,
  filesBelow,
  indexedDbData,
  killProgram,
  loginViewShown,
  queryInPage,
  readCounts,
  SIGN_OUT,
  shownWaitingCount,
  signOutThroughRail,
  signInThroughView,
  storedSecret,
  storedSession,
  totalSize,
  waitForCounts,
  webviewData,
} from '../lib/session.ts';
import { waitFor } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const julien = 'julien.roux@martin-immobilier.test';

interface StoredRecord {
  userId: string;
  tenantId: string;
  email: string;
  token?: unknown;
}

describe('session, replica, sync and offline queue', () => {
  let run: Run | undefined;
  let home: string;
  let user: StoredRecord;
  const marker = `Infiltration témoin ${Date.now()}`;
  const itemId = `e2e-item-${Date.now()}`;

  const restart = async () => {
    await run?.stop();
    run = await startApp({ home });
    return run;
  };

  before(async () => {
    await clearFaults();
    run = await startApp();
    home = run.home;
  });
  after(async () => {
    await Promise.all((['identity', 'api'] as const).map((name) => resumeService(name).catch(() => undefined)));
    await run?.stop(true);
  });

  it('shows the identity server’s message for a refused login, in French by its id', async () => {
    const { session } = run!;
    await signInThroughView(session, claire, 'not-the-password');
    const line = await waitFor(() => session.find('.login-error'), 'the error line');
    assert.equal(await session.text(line), 'Identifiants incorrects : vérifiez l’adresse e-mail et le mot de passe');
    assert.equal(await storedSession(session), null);
  });

  it('stores the key and fills the encrypted replica at the first sign-in', async () => {
    const { session, env } = run!;
    await session.navigate('tavrin://localhost/');
    await signInThroughView(session, claire, demoPassword);
    const counts = await waitForCounts(session, (c) => c.items > 0 && c.leases > 0 && c.payments > 0, 'the first synced rows');
    assert.equal(counts.queue, 0);

    user = JSON.parse((await storedSession(session))!) as StoredRecord;
    assert.equal(user.email, claire);
    assert.equal('token' in user, false, 'the token never goes to web storage');
    assert.ok(await storedSecret(env, user.userId), 'the database key is in the credential store');
    assert.ok(await storedSecret(env, 'tavrin.session-token'), 'the session token is in the credential store');

    await putServerRow('actionable_items', { id: itemId, tenant_id: user.tenantId, title: marker, status: 'NEW', category: 'incident', priority: '2' });
    await waitForCounts(session, (c) => c.items === counts.items + 1, 'the new item');
    // A new file, encrypted too, takes the replica's large pages.
    assert.deepEqual(await queryInPage(session, 'PRAGMA page_size'), [{ page_size: 65536 }]);
  });

  it('keeps none of the synced text in the stored pages of the encrypted replica', async () => {
    await run!.stop();
    run = undefined;
    assert.ok(totalSize(filesBelow(indexedDbData(home))) > 64 * 1024, 'the replica is on disk');
    assert.deepEqual(filesContaining(webviewData(home), marker), []);
  });

  it('goes straight to the signed-in state with the data when the identity server is down', async () => {
    await pauseService('identity');
    try {
      const { session } = await restart();
      const counts = await waitForCounts(session, (c) => c.items > 0, 'the replica’s rows after restart');
      assert.ok(counts.items > 0);
      assert.equal(await loginViewShown(session), false);
      assert.ok(await session.find(SIGN_OUT), 'the working layout is shown');
    } finally {
      await resumeService('identity');
    }
  });

  it('keeps an intent counted while the API is down and runs it when it returns', async () => {
    const { session } = run!;
    await pauseService('api');
    try {
      await enqueueInPage(session, 'item.status', { id: itemId, status: 'IN_PROGRESS' });
      await waitFor(async () => (await shownWaitingCount(session)) === 1, 'the status bar’s waiting count');
      // Several upload passes fail meanwhile; the row stays counted.
      await new Promise((resolve) => setTimeout(resolve, 3000));
      assert.equal((await readCounts(session))?.queue, 1);
      assert.equal(await shownWaitingCount(session), 1);
    } finally {
      await resumeService('api');
    }
    await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain after the next checkpoint', 45000);
    assert.equal((await serverRow('actionable_items', itemId))?.status, 'IN_PROGRESS');
    await waitFor(async () => (await shownWaitingCount(session)) === 0, 'the status bar to show no waiting count');
  });

  it('delivers an intent enqueued right before the program was killed', async () => {
    let { session } = run!;
    await pauseService('api');
    try {
      await enqueueInPage(session, 'item.status', { id: itemId, status: 'DONE' });
      await waitForCounts(session, (c) => c.queue === 1, 'the waiting count');
      await killProgram(run!);
      run = undefined;
    } finally {
      await resumeService('api');
    }
    ({ session } = await restart());
    await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain after restart', 45000);
    assert.equal((await serverRow('actionable_items', itemId))?.status, 'DONE');
  });

  it('sets aside an intent the API refuses for good, and runs the one after it', async () => {
    const { session } = run!;
    await enqueueInPage(session, 'item.status', { id: `${itemId}-absent`, status: 'DONE' });
    await enqueueInPage(session, 'item.status', { id: itemId, status: 'IN_PROGRESS' });
    await waitFor(async () => (await serverRow('actionable_items', itemId))?.status === 'IN_PROGRESS', 'the intent after the refused one', 45000);
    const bar = () => session.execute<string>(`return document.querySelector('.status-bar')?.innerText ?? '';`);
    await waitFor(async () => /1 en échec/.test(await bar()), 'the refused intent in the status bar');
    assert.deepEqual(await queryInPage(session, 'SELECT operation, status, message FROM failed_intents'), [
      { operation: 'item.status', status: 404, message: 'Élément introuvable' },
    ]);
  });

  it('signs out, after asking about the refused intent it would lose: login view, no stored session or token, the key kept', async () => {
    const { session, env } = run!;
    await signOutThroughRail(session);
    // Sent once more, refused again: the sign-out asks before clearing it.
    const question = () => session.execute<string | null>(`return document.querySelector('.sign-out-text')?.textContent ?? null;`);
    await waitFor(async () => (await question())?.includes('perdue'), 'the sign-out question', 30000);
    assert.equal(await question(), '1 modification non envoyée sera perdue');
    assert.equal(await session.execute<string>(`return document.querySelector('.sign-out-hint').textContent;`), 'Le service ne l’a pas encore reçue. Annulez pour la garder.');
    await session.click(await session.find('.sign-out-confirm'));
    await waitFor(() => loginViewShown(session), 'the login view');
    assert.equal(await storedSession(session), null);
    assert.equal(await storedSecret(env, 'tavrin.session-token'), null);
    assert.ok(await storedSecret(env, user.userId), 'the database key stays');
  });

  it('opens a plain replica when no key can be had, and its pages hold the synced text', async () => {
    const { session } = await restart();
    await failRoute('api', '/api/v1/sync/db-key', 503);
    await signInThroughView(session, julien, demoPassword);
    const other = JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as StoredRecord;
    await waitForCounts(session, (c) => c.items > 0, 'the plain replica’s rows');
    assert.equal(await storedSecret(run!.env, other.userId), null, 'no key was stored');
    await run!.stop();
    run = undefined;
    // The same check that found nothing in the encrypted file finds the text in the plain one.
    assert.notDeepEqual(filesContaining(webviewData(home), marker), []);
  });
});
