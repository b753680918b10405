// A business API that answers what no service should: lists of hundreds of megabytes,
// refusals whose message runs to megabytes, statuses the queue never retried its way out
// of, download links to anywhere. In the real program against the sandbox: the page
// stays alive, says what happened in French, and the queue keeps moving.

import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { apiUrl } from '../lib/deployment.ts';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, demoPassword, pendingFaults, serverRow } from '../lib/sandbox.ts';
import {
  enqueueInPage,
  loginViewShown,
  queryInPage,
  signInThroughView,
  signOutThroughRail,
  storedSecret,
  storedSession,
  waitForCounts,
} from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const MiB = 1024 * 1024;
const TOO_LARGE = 'Réponse du service trop volumineuse (plus de 8 Mio) : elle n’a pas été lue';
const REFUSED_LINK = 'Lien de téléchargement refusé : il ne mène pas au service';
// What a cut service text may come to: 300 characters, the ellipsis, and the words around it.
const SHOWN_AT_MOST = 400;

/**
 * Open the view at `route` afresh, so that it loads what it shows again. The way round is
 * the settings, which ask nothing of the routes the faults below are set on (the feed may
 * list an item's documents).
 */
async function openView(session: Session, route: string, ready: string): Promise<void> {
  if ((await session.execute<string>(`return location.hash;`)) === `#${route}`) {
    await session.execute(`location.hash = '/settings';`);
    await waitFor(() => session.find('.settings-section'), 'the settings', 30000);
  }
  await session.execute(`location.hash = arguments[0];`, route);
  await waitFor(() => session.find(ready), `the view at ${route}`, 30000);
}

/** The error view's detail, once the view shows one. */
const errorDetail = (session: Session) =>
  waitFor(async () => {
    const found = await session.findAll('.error-view-detail');
    return found.length ? (await session.text(found[0]!)).trim() : null;
  }, 'the error view', 60000) as Promise<string>;

/** The page still runs scripts and draws. */
const alive = async (session: Session) => assert.equal(await session.execute<number>(`return document.querySelectorAll('.status-bar').length;`), 1);

interface SetAside { id: string; payload: string; status: number; length: number; message: string }
const setAside = (session: Session) =>
  queryInPage(session, 'SELECT id, payload, status, length(message) AS length, substr(message, 1, 80) AS message FROM failed_intents ORDER BY failed_at, id') as Promise<SetAside[]>;
const setAsideFor = async (session: Session, itemId: string) =>
  (await setAside(session)).find((row) => (JSON.parse(row.payload) as { id: string }).id === itemId) ?? null;

describe('hostile answers of the business API', () => {
  let run: Run;
  let items: string[];

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, claire, demoPassword);
    await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
    await waitForCounts(run.session, (c) => c.items > 10, 'the first synced rows', 60000);
    const rows = (await queryInPage(run.session, "SELECT id FROM actionable_items WHERE status != 'DONE' ORDER BY id LIMIT 6")) as { id: string }[];
    items = rows.map((row) => row.id);
    assert.equal(items.length, 6);
  });
  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('refuses a documents list of 150 MiB and a vault list of 10 MiB in French, and goes on', async () => {
    const { session } = run;
    await addFault({ service: 'api', method: 'GET', path: '/api/v1/documents', kind: 'large', body: '[{fill}]', fill_bytes: 150 * MiB });
    await openView(session, '/documents', '.documents-panel');
    assert.equal(await errorDetail(session), TOO_LARGE);
    await alive(session);
    assert.deepEqual(await pendingFaults(), []);

    await addFault({ service: 'api', method: 'GET', path: '/api/v1/vault/secrets', kind: 'large', body: '[{fill}]', fill_bytes: 10 * MiB });
    await openView(session, '/vault', '.vault-view');
    assert.equal(await errorDetail(session), TOO_LARGE);
    await alive(session);

    // The next answer of a normal size is read as ever.
    await openView(session, '/documents', '.documents-panel');
    await waitFor(async () => (await session.findAll('.documents-row')).length > 0, 'the documents listed', 30000);
  });

  it('shows a few hundred characters of a refusal of megabytes, and an unreadable answer in French', async () => {
    const { session } = run;
    await addFault({ service: 'api', method: 'GET', path: '/api/v1/documents', kind: 'large', status: 500, body: '{"message":"{fill}"}', fill_bytes: 4 * MiB });
    await openView(session, '/documents', '.documents-panel');
    const detail = await errorDetail(session);
    assert.equal(detail, `${'a'.repeat(300)}…`);

    await addFault({ service: 'api', method: 'GET', path: '/api/v1/documents', kind: 'status', status: 200, body: '[{"id":' });
    await openView(session, '/documents', '.documents-panel');
    assert.equal(await errorDetail(session), 'Réponse du service illisible');
    await alive(session);
  });

  it('sets aside a refusal of megabytes with its message cut, in the replica and in the status bar', async () => {
    const { session } = run;
    const [item] = items;
    await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${item}/status`, kind: 'large', status: 422, body: '{"message":"{fill}"}', fill_bytes: 20 * MiB - 16 });
    await enqueueInPage(session, 'item.status', { id: item, status: 'DONE' });
    const row = await waitFor(() => setAsideFor(session, item!), 'the refused intent set aside', 60000);
    // 20 MiB of message is past the answer bound: kept is the refusal's status and why it has no text.
    assert.deepEqual([row!.status, row!.message], [422, TOO_LARGE]);

    const [second] = items.slice(1);
    await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${second}/status`, kind: 'large', status: 409, body: '{"message":"{fill}"}', fill_bytes: 2 * MiB });
    await enqueueInPage(session, 'item.status', { id: second, status: 'DONE' });
    const cut = await waitFor(() => setAsideFor(session, second!), 'the second refused intent set aside', 60000);
    assert.deepEqual([cut!.status, cut!.length], [409, 301]);

    // The status bar redraws from the replica a moment after the row is written.
    const button = await waitFor(async () => {
      const found = await session.findAll('.status-failed');
      return found.length && (await session.text(found[0]!)).trim() === '2 en échec' ? found[0] : null;
    }, 'the count of two refused intents');
    const title = await session.execute<string>(`return document.querySelector('.status-failed').title;`);
    assert.ok(title.length < SHOWN_AT_MOST, `a title of ${title.length} characters`);
    await session.click(button!);
    const texts = await session.execute<string[]>(`return [...document.querySelectorAll('.failed-intent-message')].map((m) => m.textContent);`);
    assert.equal(texts.length, 2);
    assert.ok(texts.every((text) => text.length < SHOWN_AT_MOST), `messages of ${texts.map((t) => t.length).join(', ')} characters`);
    await session.click(button!);
    await alive(session);
  });

  it('sets aside a 413, a 405 and an intent that failed five times on the service, and lets the others through', async () => {
    const { session } = run;
    const [, , tooLarge, notAllowed, failing, fine] = items as [string, string, string, string, string, string];
    await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${tooLarge}/status`, kind: 'status', status: 413 });
    await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${notAllowed}/status`, kind: 'status', status: 405 });
    await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${failing}/status`, kind: 'status', status: 503, times: 5 });
    for (const id of [tooLarge, notAllowed, failing, fine]) await enqueueInPage(session, 'item.status', { id, status: 'DONE' });

    await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain', 120000);
    assert.deepEqual(await pendingFaults(), [], 'each fault was met');
    assert.equal((await serverRow('actionable_items', fine))?.status, 'DONE', 'the intent behind them went through');
    const kept = await Promise.all([tooLarge, notAllowed, failing].map((id) => setAsideFor(session, id)));
    assert.deepEqual(kept.map((row) => row?.status), [413, 405, 503]);
    assert.match(kept[2]!.message, /^Échec du service à 5 reprises : /);
    for (const id of [tooLarge, notAllowed, failing]) assert.notEqual((await serverRow('actionable_items', id))?.status, 'DONE');
  });

  it('opens download links on the API alone, and says why another one is not opened', async () => {
    const { session } = run;
    await openView(session, '/documents', '.documents-panel');
    const row = await waitFor(async () => {
      const rows = await session.findAll('.documents-row .documents-download');
      return rows.length ? rows[0] : null;
    }, 'a downloadable document', 30000);
    const hostile = ['mailto:locataire@example.test', 'http://127.0.0.1:8080/exfiltration', 'https://example.com/doc.pdf', 'file:///etc/passwd'];
    for (const url of hostile) {
      await addFault({ service: 'api', method: 'GET', path: '/api/v1/documents/download', kind: 'status', status: 200, body: JSON.stringify({ url }) });
      await session.click(row!);
      const refusal = await waitFor(async () => {
        const shown = await session.findAll('.documents-refused');
        return shown.length ? (await session.text(shown[0]!)).trim() : null;
      }, `the refusal of ${url}`);
      assert.equal(refusal, REFUSED_LINK);
      await waitFor(async () => (await pendingFaults()).length === 0, 'the fault met');
    }
    await session.click(row!);
    const opened = await waitFor(() => Promise.resolve(run.openedUrls().find((url) => url.startsWith(`${apiUrl}/files/`))), 'the service’s own link opened', 30000);
    assert.ok(opened);
    assert.deepEqual(run.openedUrls().filter((url) => !url.startsWith(`${apiUrl}/`)), [], 'nothing else was opened');
    assert.equal((await session.findAll('.documents-refused')).length, 0, 'the refusal is gone with the next download');
  });

  it('takes a malformed database key for none, logs it, and says the local data is not encrypted', async () => {
    const { session } = run;
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view');
    await addFault({ service: 'api', method: 'GET', path: '/api/v1/sync/db-key', kind: 'status', status: 200, body: '{"key":12345}' });
    await signInThroughView(session, 'sophie.bernard@martin-immobilier.test', demoPassword);
    const plain = await waitFor(async () => {
      const found = await session.findAll('.status-plain');
      return found.length ? (await session.text(found[0]!)).trim() : null;
    }, 'the unencrypted data in the status bar', 30000);
    assert.equal(plain, 'Données locales non chiffrées sur ce poste');
    const { userId } = JSON.parse((await storedSession(session))!) as { userId: string };
    assert.equal(await storedSecret(run.env, userId), null, 'no key was stored');
    const log = join(run.home, '.local/share/com.tavrin.app/logs/TAVRIN.log');
    const line = await waitFor(
      async () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').find((l) => l.includes('malformed key')) : undefined),
      'the record of the malformed key',
    );
    assert.match(line!, /\[WARN\] \[tavrin\] db encryption key unavailable — opening the local database UNENCRYPTED: the service answered a malformed key$/);
    assert.ok(!line!.includes('12345'));
  });
});
