// The vault in the real program against the sandbox: a password is fetched only when
// copied, reaches the clipboard and nothing that lasts (web storage, the log), a search
// hides and restores the selected entry, entries are created and deleted, and a user
// whose role does not open the vault sees the service's refusal.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { filesContaining, signInThroughView, signOutThroughRail, webviewData } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const sophie = 'sophie.bernard@martin-immobilier.test';
const bank = 'Banque Rhône-Alpes — espace pro';
const stamp = Date.now();

const clipboard = async (env: NodeJS.ProcessEnv) =>
  (await promisify(execFile)('xclip', ['-o', '-selection', 'clipboard'], { env, timeout: 5000 })).stdout;

const texts = (session: Session, css: string) =>
  session.execute<string[]>(`return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent);`, css);
const rowNames = (session: Session) => texts(session, '.vault-row-name');
const fieldValues = (session: Session) => texts(session, '.vault-field-value');

/** The service's entries, asked through the program's own API client (so as the signed-in user). */
const listing = (session: Session) =>
  session.executeAsync<{ name: string; logical_name: string }[]>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get('/api/v1/vault/secrets').then((a) => done(a.secrets), () => done([]));`,
  );

async function openVault(session: Session): Promise<void> {
  await session.click(await waitFor(() => session.find('.module-button[title="Coffre-fort"]'), 'the vault module', 30000));
  await waitFor(async () => (await session.findAll('.vault-row, .vault-list .centred-view')).length > 0, 'the vault list', 20000);
}

async function select(session: Session, logicalName: string): Promise<void> {
  const rows = await session.findAll('.vault-row');
  const names = await rowNames(session);
  const index = names.indexOf(logicalName);
  assert.ok(index >= 0, `"${logicalName}" is listed among ${JSON.stringify(names)}`);
  await session.click(rows[index]!);
  await waitFor(async () => (await texts(session, '.vault-detail-name'))[0] === logicalName, `the pane of "${logicalName}"`);
}

const fieldButton = (session: Session, label: string, button: 'copy' | 'eye') =>
  session.find(`.vault-field[data-field="${label}"] .vault-${button}`);

const typeSearch = async (session: Session, keys: string) => session.sendKeys(await session.find('.vault-search input'), keys);

describe('vault', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, claire, demoPassword);
    await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
    await openVault(run.session);
  });

  after(async () => {
    await run?.stop(true);
  });

  it('copies a password fetched on demand to the clipboard, and keeps it out of web storage and the log', async () => {
    const { session, home, env } = run;
    await select(session, bank);
    assert.deepEqual(await fieldValues(session), ['••••••••', '••••••••', '••••••••']);
    assert.equal((await session.findAll('.vault-eye')).length, 0, 'no eye before the fetch');

    await session.click(await fieldButton(session, 'Mot de passe', 'copy'));
    await waitFor(() => session.find('.vault-eye'), 'the eye once the secret part is fetched');
    const [url, username, hidden] = await fieldValues(session);
    assert.match(url!, /^https:\/\//);
    assert.ok(username && !username.startsWith('•'));
    assert.equal(hidden, '••••••••••');
    await waitFor(() => session.find('.vault-field[data-field="Mot de passe"] .vault-copy [data-icon="check"]'), 'the check mark');

    const password = await clipboard(env);
    assert.match(password, /^[A-Za-z0-9]{18}$/, 'the clipboard holds the seeded password');
    await session.click(await fieldButton(session, 'Mot de passe', 'eye'));
    assert.equal((await fieldValues(session))[2], password, 'the eye shows what was copied');

    const stored = await session.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       const pairs = (s) => Object.keys(s).map((k) => k + '=' + s.getItem(k));
       indexedDB.databases().then((dbs) => done(JSON.stringify([pairs(localStorage), pairs(sessionStorage), dbs.map((d) => d.name)])));`,
    );
    assert.ok(!stored.includes(password), 'web storage and IndexedDB names');
    assert.ok(!(await session.execute<string>('return location.href;')).includes(password));
    assert.deepEqual(filesContaining(webviewData(home), password), [], 'the web view profile on disk');
    const log = join(home, '.local/share/com.tavrin.app/logs/TAVRIN.log');
    assert.ok(existsSync(log) && readFileSync(log, 'utf8').includes('TAVRIN started'), 'the log file is written');
    assert.ok(!readFileSync(log, 'utf8').includes(password), 'the log file');
    assert.ok(!readFileSync(join(home, 'program.log'), 'utf8').includes(password), 'the program output');
  });

  it('keeps the selection while a search hides it, and shows it again afresh when the search is cleared', async () => {
    const { session } = run;
    assert.equal((await texts(session, '.vault-detail-name'))[0], bank);
    await typeSearch(session, 'WI-FI');
    await waitFor(async () => (await rowNames(session)).join() === 'Wi-Fi agence', 'the search');
    assert.equal((await session.findAll('.vault-detail')).length, 0);
    assert.deepEqual(await texts(session, '.vault-placeholder'), ['Sélectionnez un identifiant']);

    await typeSearch(session, '\uE003'.repeat(5));
    await waitFor(async () => (await texts(session, '.vault-detail-name'))[0] === bank, 'the entry back');
    assert.deepEqual(await fieldValues(session), ['••••••••', '••••••••', '••••••••']);
    assert.equal((await session.findAll('.vault-eye')).length, 0);
    assert.equal((await texts(session, '.vault-row-selected .vault-row-name'))[0], bank);
  });

  it('creates an entry through the dialog and deletes it', async () => {
    const { session } = run;
    const name = `Accès e2e ${stamp}`;
    await session.click(await session.find('.vault-add'));
    await waitFor(() => session.find('.vault-dialog'), 'the dialog');
    assert.equal(await session.execute<string>('return document.activeElement.id === document.querySelector(".vault-dialog label").htmlFor ? "Nom" : "";'), 'Nom');
    const inputs = await session.findAll('.vault-dialog input');
    const typed = [name, 'Test', 'https://e2e.test', 'robot', `pw-${stamp}`, 'créé par le scénario'];
    for (const [index, text] of typed.entries()) await session.sendKeys(inputs[index]!, text);
    const save = (await session.findAll('.vault-dialog-actions button'))[1]!;
    await session.click(save);
    await waitFor(async () => (await session.findAll('.vault-dialog')).length === 0, 'the dialog closing');
    await waitFor(async () => (await rowNames(session)).includes(name), 'the new entry listed');

    await select(session, name);
    assert.deepEqual(await texts(session, '.vault-detail-category'), ['Test']);
    await session.click(await fieldButton(session, 'Identifiant', 'copy'));
    await waitFor(async () => (await fieldValues(session))[1] === 'robot', 'the user name fetched');
    assert.equal(await clipboard(run.env), 'robot');

    await session.click(await session.find('.vault-delete'));
    await waitFor(async () => !(await rowNames(session)).includes(name), 'the entry gone from the list');
    assert.equal((await session.findAll('.vault-detail')).length, 0);
    // The deletion leaves once its "Annuler" has run out.
    await waitFor(async () => !(await listing(session)).some((e) => e.logical_name === name), 'the service no longer has it', 20000);
  });

  it('says the refusal once to a user whose role does not open the vault, and disables "+" with it as tooltip', async () => {
    const { session } = run;
    const reason = 'Accès au coffre-fort refusé : votre rôle ne le permet pas';
    await signOutThroughRail(session);
    await signInThroughView(session, sophie, demoPassword);
    await openVault(session);
    await waitFor(() => session.find('.vault-list [role="alert"]'), 'the refusal');
    assert.deepEqual(await texts(session, '.vault-list [role="alert"]'), [reason]);
    assert.equal((await session.findAll('.vault-list .error-view-retry')).length, 0);
    const add = await session.execute<{ disabled: boolean; title: string }>(
      `const b = document.querySelector('.vault-add'); return { disabled: b.disabled, title: b.title };`);
    assert.deepEqual(add, { disabled: true, title: reason });
    await session.execute(`document.querySelector('.vault-add').click();`);
    assert.equal((await session.findAll('.vault-dialog')).length, 0);
    assert.deepEqual(await rowNames(session), []);
  });
});
