// Services that fail the way networks do, in the real program against the sandbox: an
// answer cut short, a server that accepts and never answers, a sync stream dropped in the
// middle of a checkpoint. The program recovers on its own and tells the user in French
// where they wait on it.

import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, statSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { appOrigin, engine, program, startApp, type Run } from '../lib/harness.ts';
import { startKeyringWithoutLoginCollection, type UnusableKeyring } from '../lib/keyring.ts';
import { openOtherWindow } from '../lib/notifications.ts';
import {
  addFault,
  clearFaults,
  control,
  demoPassword,
  pauseService,
  pendingFaults,
  putServerRow,
  receivedOn,
  resumeService,
  revokeSessions,
  serverEvents,
  serverRow,
  type Received,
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
import { signInWithItems } from '../lib/items.ts';

// Blocks that drive the Linux program itself (its keyring, a second launch, its start-up,
// its window closed, its storage files on disk): the Chromium lane's host has none of it.
const drivesTheProgram = engine === 'chromium' ? 'it drives the Linux program itself: WebKitGTK lane only' : false;

// A user no other scenario signs in as: the keyring is shared by every scenario of a run,
// and another one expects no database key stored for its own user.
const nadia = 'nadia.benali@horizon-syndic.test';
const stamp = Date.now();
const runCommand = promisify(execFile);

/** The program's processes started with this home. */
function programsOf(home: string): string[] {
  return readdirSync('/proc').filter((pid) => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === program && readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`);
    } catch {
      return false;
    }
  });
}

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

// The desktop's keyring unusable: with no login collection, storing the database key and
// the session token waits for a prompt that never ends. The window froze behind it, and
// sign-in ended on the platform's English text; now the window answers meanwhile, sign-in
// works for this run, and the status bar says in French that nothing is remembered.
describe('a keyring without a login collection', { skip: drivesTheProgram }, () => {
  let keyring: UnusableKeyring;
  let run: Run;

  before(async () => {
    await clearFaults();
    keyring = await startKeyringWithoutLoginCollection();
    run = await startApp({ env: keyring.env });
  });
  after(async () => {
    await run?.stop(true);
    keyring?.stop();
  });

  it('signs in for this run without freezing the window, and says the session is not remembered', async () => {
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view');
    await signInThroughView(session, nadia, demoPassword);
    // While the store waits, the window still answers at once, again and again.
    let slowest = 0;
    await waitFor(async () => {
      const started = Date.now();
      const signedIn = (await session.findAll(SIGN_OUT)).length > 0;
      slowest = Math.max(slowest, Date.now() - started);
      return signedIn;
    }, 'the working layout', 60000);
    assert.ok(slowest < 2000, `the window answered within ${slowest} ms while the keyring waited`);
    const notice = await waitFor(
      () => session.execute<string>(`return document.querySelector('.status-unremembered')?.textContent ?? '';`),
      'the notice in the status bar',
    );
    assert.equal(notice.trim(), 'Session et clé non mémorisées sur ce poste');
    const page = await session.execute<string>('return document.body.innerText;');
    assert.doesNotMatch(page, /secure storage|Platform|Object does not exist/i);
    assert.equal(await storedSession(session), null, 'no record that the next start could not restore');
    await waitForCounts(session, (c) => c.items > 0, 'the first synced rows', 60000);
  });
});

// Two programs of one user ran two sync clients, two updaters and two log writers on one
// replica and one profile: a second launch hands over to the running one and ends.
describe('a second launch while TAVRIN runs', { skip: drivesTheProgram }, () => {
  let run: Run;

  before(async () => {
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('brings the running window forward and ends, leaving one program and one log writer', async () => {
    const { session, env, home } = run;
    const log = join(home, '.local/share/com.tavrin.app/logs/TAVRIN.log');
    const other = await openOtherWindow(env);
    await other.focus();
    assert.equal((await session.invoke('plugin:window|is_focused')).value, false);
    const started = Date.now();
    const second = spawn(program, [], { env, stdio: 'ignore' });
    const status = await new Promise<number | null>((resolve) => second.on('exit', resolve));
    assert.equal(status, 0);
    assert.ok(Date.now() - started < 10000, `the second launch ended after ${Date.now() - started} ms`);
    const lines = readFileSync(log, 'utf8');
    assert.match(lines, /\[instance\]\[INFO\] a second launch handed over/);
    assert.equal(lines.match(/\[app\]\[INFO\] TAVRIN .* starting/g)?.length, 1, 'one program started on this profile');
    assert.equal(programsOf(home).length, 1);
    await waitFor(async () => (await session.invoke('plugin:window|is_focused')).value === true, 'the running window in front');
    other.close();
    assert.ok((await session.url()).startsWith(appOrigin), 'the running window works on');
  });
});

// The log folder unwritable: the program ended with 101 within a second, showing nothing.
describe('a start-up failure', { skip: drivesTheProgram }, () => {
  it('is shown in a dialog, and the program ends with 101 once it is closed', async () => {
    const home = mkdtempSync(join(tmpdir(), 'tavrin-e2e-startup-'));
    try {
      const data = join(home, '.local/share/com.tavrin.app');
      mkdirSync(data, { recursive: true, mode: 0o700 });
      writeFileSync(join(data, 'logs'), 'a file where the log folder should be');
      const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, '.local/share') };
      const program_ = spawn(program, [], { env, stdio: 'ignore' });
      const ended = new Promise<number | null>((resolve) => program_.on('exit', resolve));
      try {
        // Only this program's own window: another scenario's may still be closing.
        const dialog = await waitFor(async () => {
          const search = ['search', '--all', '--onlyvisible', '--pid', String(program_.pid), '--name', '^TAVRIN$'];
          const { stdout } = await runCommand('xdotool', search, { env }).catch(() => ({ stdout: '' }));
          return stdout.trim().split('\n')[0] ?? '';
        }, 'the start-up error dialog', 20000);
        assert.equal(program_.exitCode, null, 'the program waits for the user to read the dialog');
        await runCommand('xdotool', ['windowfocus', '--sync', dialog], { env });
        await runCommand('xdotool', ['key', 'Return'], { env });
        assert.equal(await ended, 101);
      } finally {
        // A program left running would outlive the scenario, and hold the whole run open.
        if (program_.exitCode === null && program_.signalCode === null) program_.kill('SIGKILL');
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});

// The user's work at the edges of their session: a session refused at start or revoked
// while the program runs, deletions still waiting for "Annuler" when the user signs out or
// closes the window. The service's journal says what it received and under which account.
describe('unsent work across the edges of the session', { skip: drivesTheProgram }, () => {
  const claire = 'claire.martin@martin-immobilier.test';
  const marc = 'marc.lefebvre@horizon-syndic.test';
  const items = [1, 2, 3].map((n) => `e2e-kept-${stamp}-${n}`);
  const renewed = `e2e-renewed-${stamp}`;
  let run: Run;

  const itemPath = (id: string) => `/api/v1/items/${id}/status`;
  const accepted = (entries: Received[]) => entries.filter((e) => e.status >= 200 && e.status < 300);
  const waitingNotice = (session: Session) =>
    session.execute<string>(`return [...document.querySelectorAll('.login-waiting-count')].map((n) => n.textContent).join(' | ');`);
  const expiredDialog = (session: Session) => session.execute<string | null>(`return document.querySelector('.session-expired-dialog')?.textContent ?? null;`);
  const signedInAs = async (session: Session, email: string) => {
    await signInThroughView(session, email, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), `${email} signed in`, 30000);
    await waitForCounts(session, (c) => c.items > 0, `${email}’s synced rows`, 60000);
  };
  /** Every write on `path` came under `email`, or was refused as unsigned; one went through. */
  async function sentOnceAs(path: string, email: string): Promise<void> {
    const entries = await receivedOn(path);
    assert.deepEqual(entries.filter((e) => e.email !== email && e.email !== null), [], `${path}: nothing under another account`);
    assert.equal(accepted(entries).length, 1, `${path} applied once: ${JSON.stringify(entries)}`);
  }
  const openContacts = async (session: Session) => {
    await session.click(await waitFor(() => session.find('.module-button[title="Contacts"]'), 'the contacts module'));
    await waitFor(async () => (await session.findAll('.contacts-row-name')).length > 0, 'the directory', 30000);
  };
  /** Select the first contact shown and press "Supprimer" (after `beforePressing`); its id on the service. */
  async function deleteFirstContact(session: Session, beforePressing: () => Promise<unknown> = async () => undefined): Promise<string> {
    const name = await waitFor(
      () => session.execute<string>(`return document.querySelector('.contacts-row-name')?.textContent?.trim() ?? '';`),
      'a contact row',
    );
    const found = await session.executeAsync<{ id: string; display_name: string }[]>(
      `const done = arguments[arguments.length - 1];
       window.__TAVRIN_AUTOMATION__.api.get('/api/v1/contacts?q=' + encodeURIComponent(arguments[0])).then(done, () => done([]));`,
      name,
    );
    const id = found.find((c) => c.display_name === name)?.id;
    assert.ok(id, `the service knows "${name}"`);
    await session.click(await session.find('.contacts-row'));
    const button = await waitFor(async () => {
      for (const b of await session.findAll('.contacts-detail button')) if ((await session.text(b)).trim() === 'Supprimer') return b;
      return null;
    }, 'the "Supprimer" button');
    await beforePressing();
    await session.click(button!);
    await waitFor(() => session.find('.undo-toast'), 'the "supprimé" notice');
    return id;
  }
  const programRunning = (home: string) =>
    readdirSync('/proc').some((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === program && readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`);
      } catch {
        return false;
      }
    });

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInWithItems(run.session, claire, [...items, renewed], 'Gardé');
  });
  after(async () => {
    await resumeService('api').catch(() => undefined);
    await run?.stop(true);
  });

  it('keeps the work of a session refused at start, says how much waits, and sends it once the same user is back, never under another', async () => {
    await pauseService('api');
    try {
      for (const id of items) await enqueueInPage(run.session, 'item.status', { id, status: 'DONE' });
      await waitForCounts(run.session, (c) => c.queue === 3, 'three intents waiting');
      await run.stop();
      await revokeSessions(claire);
    } finally {
      await resumeService('api');
    }
    run = await startApp({ home: run.home });
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view after the refused session', 30000);
    assert.equal(await waitFor(() => waitingNotice(session), 'the count of waiting changes', 30000), '3 modifications attendent votre reconnexion');

    // Someone else in between: their own replica, nothing of claire's sent under their token.
    await signedInAs(session, marc);
    assert.equal((await waitForCounts(session, () => true, 'marc’s replica')).queue, 0);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view after marc');
    assert.equal(await waitingNotice(session), '3 modifications attendent votre reconnexion');

    await signedInAs(session, claire);
    await waitForCounts(session, (c) => c.queue === 0, 'the kept intents sent', 60000);
    for (const id of items) {
      assert.equal((await serverRow('actionable_items', id))?.status, 'DONE', id);
      await sentOnceAs(itemPath(id), claire);
    }
  });

  it('asks to sign in again where the user is when the session is revoked while it runs, then sends what waited', async () => {
    const { session } = run;
    await openContacts(session);
    const where = await session.url();
    await revokeSessions(claire);
    await enqueueInPage(session, 'item.status', { id: renewed, status: 'DONE' });
    const text = await waitFor(() => expiredDialog(session), 'the request to sign in again', 30000);
    assert.match(text!, /Session expirée/);
    await waitFor(async () => (await statusWord(session)) === 'Hors ligne', 'the status bar no longer "Connecté"', 30000);
    assert.equal((await waitForCounts(session, () => true, 'the replica')).queue, 1, 'the intent still waits');

    await session.sendKeys(await session.find('.session-expired-dialog input[type=password]'), demoPassword);
    await session.click(await session.find('.session-expired-submit'));
    await waitFor(async () => (await expiredDialog(session)) === null, 'the dialog gone', 30000);
    await waitForCounts(session, (c) => c.queue === 0, 'the waiting intent sent', 60000);
    assert.equal((await serverRow('actionable_items', renewed))?.status, 'DONE');
    await sentOnceAs(itemPath(renewed), claire);
    assert.equal(await session.url(), where, 'the same view');
    await waitFor(async () => (await statusWord(session)) === 'Connecté', 'the status bar back to "Connecté"', 30000);
  });

  it('sends a deletion still waiting for "Annuler" when the user signs out', async () => {
    const { session } = run;
    await openContacts(session);
    const id = await deleteFirstContact(session);
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view', 30000);
    await waitFor(async () => accepted(await receivedOn(`/api/v1/contacts/${id}`)).length > 0, 'the deletion received', 15000);
    await sentOnceAs(`/api/v1/contacts/${id}`, claire);
  });

  it('sends a deletion still waiting for "Annuler" when the window is closed, before the program ends', async () => {
    const { session } = run;
    await signedInAs(session, claire);
    await openContacts(session);
    const id = await deleteFirstContact(session);
    await session.click(await session.find('.titlebar [title="Fermer"]'));
    await waitFor(async () => !programRunning(run.home), 'the program to end', 20000);
    await sentOnceAs(`/api/v1/contacts/${id}`, claire);
  });

  it('keeps a deletion that cannot go as the window closes, and sends it at the next start', async () => {
    await run.stop();
    run = await startApp({ home: run.home });
    const { session } = run;
    await waitFor(() => session.find(SIGN_OUT), 'the restored session', 30000);
    await openContacts(session);
    let id = '';
    try {
      id = await deleteFirstContact(session, () => pauseService('api'));
      await session.click(await session.find('.titlebar [title="Fermer"]'));
      await waitFor(async () => !programRunning(run.home), 'the program to end', 20000);
    } finally {
      await resumeService('api');
    }
    assert.deepEqual(await receivedOn(`/api/v1/contacts/${id}`), [], 'nothing reached the service');
    await run.stop();
    run = await startApp({ home: run.home });
    await waitFor(() => run.session.find(SIGN_OUT), 'the restored session', 30000);
    await waitFor(async () => accepted(await receivedOn(`/api/v1/contacts/${id}`)).length > 0, 'the kept deletion sent', 60000);
    await sentOnceAs(`/api/v1/contacts/${id}`, claire);
    await waitForCounts(run.session, (c) => c.queue === 0, 'nothing left waiting', 60000);
  });
});

// A sign-out that goes on sending after its question was answered, the service slow: what
// it had not sent yet must not leave under the next user's session.
describe('a sign-out whose sending outlives its question', () => {
  const sophie = 'sophie.bernard@martin-immobilier.test';
  const marc = 'marc.lefebvre@horizon-syndic.test';
  const refused = [1, 2, 3, 4, 5].map((n) => `e2e-outlived-${stamp}-${n}`);
  const statusPath = (id: string) => `/api/v1/items/${id}/status`;
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInWithItems(run.session, sophie, refused, 'Refusé');
  });
  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('stops sending the moment the session ends: nothing goes under the next user', async () => {
    const { session } = run;
    // Intents the service refused once, set aside: the sign-out sends each of them again.
    for (const id of refused) {
      await addFault({ service: 'api', method: 'PATCH', path: statusPath(id), kind: 'status', status: 409 });
      await enqueueInPage(session, 'item.status', { id, status: 'DONE' });
    }
    const setAside = async () => Number(((await queryInPage(session, 'SELECT count(*) AS n FROM failed_intents')) as { n: number }[])[0]?.n);
    await waitFor(async () => (await setAside()) === refused.length, 'the refused intents set aside', 60000);
    // The service slow on every answer: the sign-out's sending outlives its question.
    await addFault({ service: 'api', method: 'PATCH', path: '/api/v1/items/*', kind: 'slow', delay_ms: 6000, times: 20 });
    await signOutThroughRail(session);
    const question = () => session.execute<string | null>(`return document.querySelector('.sign-out-dialog .sign-out-text')?.textContent ?? null;`);
    await waitFor(async () => (await question())?.includes('perdues'), 'the sign-out question', 30000);
    for (const button of await session.findAll('.sign-out-dialog button')) {
      if ((await session.text(button)).trim() === 'Se déconnecter') await session.click(button);
    }
    await waitFor(() => loginViewShown(session), 'the login view', 30000);
    await signInThroughView(session, marc, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'marc signed in', 30000);
    // Time enough for every slow answer, and for anything the sign-out still held to go.
    await new Promise((resolve) => setTimeout(resolve, 6000 * refused.length));
    for (const id of refused) {
      const entries = await receivedOn(statusPath(id));
      assert.deepEqual(entries.filter((e) => e.email !== sophie && e.email !== null), [], `${id}: only sophie's session: ${JSON.stringify(entries)}`);
    }
  });
});

// A replica whose storage was damaged while the program was down: the program sets it
// aside, builds a fresh one from the service, says in French what happened and how many
// unsent changes could not be read back, and goes on by itself.
describe('a damaged replica', { skip: drivesTheProgram }, () => {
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
describe('a full disk freed', { skip: drivesTheProgram }, () => {
  const marc = 'marc.lefebvre@horizon-syndic.test';
  // What the user reads of it, in French: never SQLite's or the engine's own text.
  const STORAGE_ERROR = /Le stockage local de ce poste a refusé l’écriture|L’espace de stockage local de ce poste est plein/;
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
