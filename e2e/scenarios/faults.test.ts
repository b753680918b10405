// Services that fail the way networks do, in the real program against the sandbox: an
// answer cut short, a server that accepts and never answers, a sync stream dropped in the
// middle of a checkpoint. The program recovers on its own and tells the user in French
// where they wait on it.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, truncateSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import {
  addFault,
  clearFaults,
  control,
  demoPassword,
  pauseService,
  pendingFaults,
  putServerRow,
  resumeService,
  serverEvents,
  serverRow,
} from '../lib/sandbox.ts';
import {
  enqueueInPage,
  filesContaining,
  indexedDbData,
  killProgram,
  loginViewShown,
  queryInPage,
  readCounts,
  SIGN_OUT,
  signInThroughView,
  signOutThroughRail,
  storedSession,
  waitForCounts,
} from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

// A user no other scenario signs in as: the keyring is shared by every scenario of a run,
// and another one expects no database key stored for its own user.
const nadia = 'nadia.benali@horizon-syndic.test';
const stamp = Date.now();

const loginError = async (session: Session) => {
  const lines = await session.findAll('.login-error');
  return lines.length ? (await session.text(lines[0]!)).trim() : '';
};
const submitText = async (session: Session) => (await session.text(await session.find('button[type=submit]'))).trim();

/** The sign-in ends with an error line and a usable form. */
async function signInFails(session: Session, timeoutMs: number): Promise<string> {
  await signInThroughView(session, nadia, demoPassword);
  const text = await waitFor(() => loginError(session), 'the sign-in’s error line', timeoutMs);
  assert.equal(await submitText(session), 'Se connecter');
  assert.equal(await storedSession(session), null);
  return text;
}

async function clearFields(session: Session): Promise<void> {
  await session.execute(`
    for (const field of document.querySelectorAll('input')) {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }`);
}

const statusWord = (session: Session) =>
  session.execute<string>(`return document.querySelector('.status-sync')?.textContent?.trim() ?? '';`);

describe('faults of the services', () => {
  let run: Run;
  let tenant: string;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await clearFaults();
    await resumeService('identity').catch(() => undefined);
    await resumeService('api').catch(() => undefined);
    await run?.stop(true);
  });

  it('ends a sign-in whose answer was cut short with an error, and the next one works', async () => {
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view');
    await addFault({ service: 'identity', method: 'POST', path: '/self-service/login', kind: 'cut' });
    const text = await signInFails(session, 30000);
    assert.match(text, /interrompue/);
    assert.deepEqual(await pendingFaults(), []);
    await clearFields(session);
    await signInThroughView(session, nadia, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    tenant = (JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as { tenantId: string }).tenantId;
    await waitForCounts(session, (c) => c.items > 0, 'the first synced rows');
  });

  it('applies nothing of a checkpoint whose stream dropped, then all of it', async () => {
    const { session } = run;
    const base = (await waitForCounts(session, (c) => c.queue === 0, 'a settled replica')).items;
    // Both the stream that carries the change and the first one after reconnecting drop.
    await addFault({ service: 'sync', path: '/sync/stream', kind: 'drop', times: 2 });
    const added = 20;
    await Promise.all(
      Array.from({ length: added }, (_, n) =>
        putServerRow('actionable_items', {
          id: `e2e-drop-${stamp}-${n}`, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Coupure ${n}`,
        }),
      ),
    );
    const seen = new Set<number>();
    const words = new Set<string>();
    await waitFor(async () => {
      const counts = await readCounts(session);
      if (counts) seen.add(counts.items);
      words.add(await statusWord(session));
      return counts?.items === base + added;
    }, 'every row of the dropped checkpoint', 60000);
    assert.deepEqual([...seen].filter((n) => n !== base && n !== base + added), [], 'never a part of the checkpoint');
    assert.deepEqual(await pendingFaults(), [], 'both streams dropped before the rows arrived');
    assert.ok(words.has('Connexion…') || words.has('Hors ligne'), `the status bar told the user: ${[...words].join(', ')}`);
    await waitFor(async () => (await statusWord(session)) === 'Connecté', 'the status bar back to "Connecté"', 30000);
  });

  it('delivers again an intent whose answer was cut short, and the service applies it once', async () => {
    const { session } = run;
    const twice = `e2e-cut-twice-${stamp}`;
    const cut = `e2e-cut-last-${stamp}`;
    for (const id of [twice, cut]) {
      await putServerRow('actionable_items', { id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Réponse coupée ${id}` });
    }
    await waitForCounts(session, (c) => c.queue === 0, 'a settled replica');
    // One batch: the first two change one item back and forth, the last one's answer is cut,
    // so the whole batch is delivered again.
    await pauseService('api');
    try {
      await enqueueInPage(session, 'item.status', { id: twice, status: 'IN_PROGRESS' });
      await enqueueInPage(session, 'item.status', { id: twice, status: 'DONE' });
      await enqueueInPage(session, 'item.status', { id: cut, status: 'DONE' });
      await waitForCounts(session, (c) => c.queue === 3, 'three intents waiting');
      await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${cut}/status`, kind: 'cut' });
    } finally {
      await resumeService('api');
    }
    await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain', 120000);
    assert.deepEqual(await pendingFaults(), [], 'the answer was cut');
    assert.equal((await serverRow('actionable_items', twice))?.status, 'DONE');
    assert.equal((await serverRow('actionable_items', cut))?.status, 'DONE');
    const changes = async (id: string) => (await serverEvents(id)).filter((e) => e.type === 'ITEM_STATUS_CHANGED').length;
    assert.deepEqual([await changes(twice), await changes(cut)], [2, 1]);
  });

  it('ends a sign-in against a silent identity server with a French error, not "Connexion…" for ever', async () => {
    const { session } = run;
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view');
    await pauseService('identity', 'hang');
    try {
      const text = await signInFails(session, 90000);
      // The transport's own English text ("Timeout was reached") is not for the user.
      assert.doesNotMatch(text, /timeout|timed out|reached|error/i);
    } finally {
      await resumeService('identity');
    }
    await clearFields(session);
    await signInThroughView(session, nadia, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
  });
});

// A replica whose storage was damaged while the program was down: the program sets it
// aside, builds a fresh one from the service, says in French what happened and how many
// unsent changes could not be read back, and goes on by itself.
describe('a damaged replica', () => {
  const julien = 'julien.roux@martin-immobilier.test';
  const damages: [string, (file: string) => void][] = [
    ['emptied (its file truncated to 0)', (file) => truncateSync(file, 0)],
    ['half-truncated', (file) => truncateSync(file, Math.floor(statSync(file).size / 2))],
  ];

  const noticeText = (session: Session) =>
    session.execute<string>(`return document.querySelector('.replica-notice-text')?.textContent ?? '';`);
  const errorViews = (session: Session) => session.execute<number>(`return document.querySelectorAll('.centred-view[role=alert]').length;`);
  const unsentNoted = (session: Session, file: string) =>
    session.execute<number>(`return JSON.parse(localStorage.getItem(arguments[0]) ?? '{}').unsent ?? 0;`, `tavrin.replica.${file}`);
  const statusChanges = async (id: string) => (await serverEvents(id)).filter((e) => e.type === 'ITEM_STATUS_CHANGED').length;

  /** The web view's storage file that holds the replica's pages: WebKit's database for its IndexedDB name. */
  function replicaStore(home: string, file: string): string {
    const found = filesContaining(indexedDbData(home), file).filter((path) => basename(path) === 'IndexedDB.sqlite3');
    assert.equal(found.length, 1, `one storage file for ${file}: ${found.join(', ')}`);
    return found[0]!;
  }

  for (const [name, damage] of damages) {
    it(`${name}: rebuilt from the service, the user told what could not be read back`, async (t) => {
      let run: Run | undefined = await startApp();
      try {
        const { session, home } = run;
        await waitFor(() => loginViewShown(session), 'the login view');
        await signInThroughView(session, julien, demoPassword);
        const user = JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as { userId: string; tenantId: string };
        const file = `tavrin-${user.userId}.db`;
        const ids = [0, 1].map((n) => `e2e-damaged-${stamp}-${name.length}-${n}`);
        for (const id of ids) {
          await putServerRow('actionable_items', { id, tenant_id: user.tenantId, category: 'EMAIL', status: 'NEW', priority: '3', title: `Endommagé ${id}` });
        }
        await waitForCounts(session, (c) => c.items > 0 && c.queue === 0, 'the first synced rows', 60000);
        await waitFor(async () => (await queryInPage(session, `SELECT id FROM actionable_items WHERE id IN ('${ids.join("','")}')`)).length === 2, 'the two items');

        // Two intents wait for the service, then the program dies and its storage is damaged.
        await pauseService('api');
        for (const id of ids) await enqueueInPage(session, 'item.status', { id, status: 'DONE' });
        await waitFor(async () => (await unsentNoted(session, file)) === 2, 'the two unsent intents noted');
        await killProgram(run);
        run = undefined;
        damage(replicaStore(home, file));
        await resumeService('api');

        run = await startApp({ home });
        const again = run.session;
        const told = await waitFor(() => noticeText(again), 'what the user is told', 90000).catch(async (error: unknown) => {
          const page = await again.execute<string>('return document.body.innerText;').catch(() => '?');
          const log = readFileSync(join(home, 'program.log'), 'utf8').split('\n').filter((line) => line.includes('[tavrin]'));
          throw new Error(`${(error as Error).message}; page: ${page.replace(/\s+/g, ' ').slice(0, 400)}; log: ${log.slice(-8).join(' | ')}`);
        });
        t.diagnostic(`told: ${told}`);
        assert.match(told, /^Les données locales de ce poste (étaient endommagées|ont disparu)/);
        assert.match(told, /2 modifications non envoyées n’ont pas pu être relues : refaites-les\.$/);
        // It recovered by itself: the organisation's rows back, connected, no error left standing.
        await waitForCounts(again, (c) => c.items > 0 && c.leases > 0, 'the rows rebuilt from the service', 90000);
        await waitFor(async () => (await statusWord(again)) === 'Connecté', 'the status bar at "Connecté"', 60000);
        assert.equal(await errorViews(again), 0);
        // What could not be read was not sent, and what is queued now is sent once.
        assert.deepEqual(await Promise.all(ids.map(statusChanges)), [0, 0]);
        await enqueueInPage(again, 'item.status', { id: ids[0]!, status: 'DONE' });
        await waitFor(async () => (await statusChanges(ids[0]!)) === 1, 'the new intent on the service', 60000);
        await waitForCounts(again, (c) => c.queue === 0, 'the queue drained', 60000);
        assert.equal(await statusChanges(ids[0]!), 1);
        await again.click(await again.find('.replica-notice-dismiss'));
        assert.equal(await noticeText(again), '');
      } finally {
        await resumeService('api').catch(() => undefined);
        await run?.stop(true);
      }
    });
  }
});

// A service that streams a row whose data is not JSON: the client's own additions to the
// replica (the palette's search index) must not turn it into a failed synchronisation.
describe('a synced row whose data is not JSON', () => {
  const sophie = 'sophie.bernard@martin-immobilier.test';
  let run: Run;
  before(async () => {
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('is left out without breaking the synchronisation, and the rows after it arrive and are found', async () => {
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view');
    await signInThroughView(session, sophie, demoPassword);
    const { tenantId } = JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as { tenantId: string };
    await waitForCounts(session, (c) => c.items > 0, 'the first synced rows', 60000);
    const broken = `e2e-not-json-${stamp}`;
    const after = `e2e-after-not-json-${stamp}`;
    await control('PUT', `/rows/actionable_items/${broken}/data`, { tenant_id: tenantId, data: '{"title": "Coupé' });
    await putServerRow('actionable_items', { id: after, tenant_id: tenantId, category: 'EMAIL', status: 'NEW', priority: '3', title: 'Zéphyrin après' });
    await waitFor(async () => (await queryInPage(session, `SELECT id FROM ps_data__actionable_items WHERE id = '${after}'`)).length === 1, 'the row after it', 60000).catch(async (error: unknown) => {
      const bar = await session.execute<string>(`return document.querySelector('.status-bar')?.innerText ?? '';`);
      throw new Error(`${(error as Error).message}; status bar: ${bar.replace(/\s+/g, ' ')}`);
    });
    // Left out: stored, it would fail every read of its table's view.
    assert.deepEqual(await queryInPage(session, `SELECT id FROM actionable_items WHERE id IN ('${broken}', '${after}')`), [{ id: after }]);
    assert.deepEqual(await queryInPage(session, "SELECT count(*) AS n FROM palette_items WHERE palette_items MATCH 'zephyrin*'"), [{ n: 1 }]);
    await waitFor(async () => (await session.findAll('.feed-row')).length > 0, 'the feed drawn', 30000);
    assert.equal(await statusWord(session), 'Connecté');
  });
});

// The disk of the web view's storage full at the first synchronisation, then freed: the
// replica's storage error must not outlive its cause. The storage lives on a small tmpfs of
// its own; where nothing can be mounted (no privilege for it), the scenario is skipped.
describe('a full disk freed', () => {
  const marc = 'marc.lefebvre@horizon-syndic.test';
  const STORAGE_ERROR = /disk I\/O error|database or disk is full|QuotaExceeded|UnknownError/;
  let home = '';
  let storage = '';
  let mounted = false;

  before(() => {
    home = mkdtempSync(join(tmpdir(), 'tavrin-e2e-full-'));
    storage = indexedDbData(home);
    mkdirSync(storage, { recursive: true });
    mounted = spawnSync('mount', ['-t', 'tmpfs', '-o', 'size=64m', 'tmpfs', storage]).status === 0;
  });
  after(() => {
    if (mounted) spawnSync('umount', ['-l', storage]);
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  });

  it('clears the storage error once space is freed, and the first synchronisation completes', async (t) => {
    if (!mounted) return t.skip('no tmpfs can be mounted here');
    // All but 256 KiB taken: the storage opens, the first synchronisation cannot be written.
    const filler = join(storage, 'filler');
    assert.equal(spawnSync('fallocate', ['-l', String(64 * 1024 * 1024 - 256 * 1024), filler]).status, 0);
    const run = await startApp({ home });
    try {
      const { session } = run;
      await waitFor(() => loginViewShown(session), 'the login view');
      await signInThroughView(session, marc, demoPassword);
      const page = () => session.execute<string>('return document.body.innerText;');
      const shown = await waitFor(async () => STORAGE_ERROR.exec(await page())?.[0], 'the storage error shown', 90000);
      t.diagnostic(`shown: ${shown}`);

      rmSync(filler);
      // The program opens its replica again a few times by itself; after that the user's
      // "Réessayer", beside the error, does.
      await waitFor(async () => {
        const counts = await readCounts(session);
        if (counts && counts.items > 0 && counts.leases > 0) return true;
        const retry = await session.findAll('.status-reason-retry, .error-view-retry');
        if (retry.length > 0) await session.click(retry[0]!);
        await new Promise((resolve) => setTimeout(resolve, 2000));
        return false;
      }, 'the first synchronisation after space was freed', 120000);
      await waitFor(async () => (await statusWord(session)) === 'Connecté', 'the status bar at "Connecté"', 60000);
      await waitFor(async () => !STORAGE_ERROR.test(await page()), 'the storage error gone', 30000);
    } finally {
      await run.stop();
    }
  });
});
