// Refusals and second thoughts in the real program against the sandbox: a save the service
// refuses is shown in its dialog with what was typed kept, a download the service refuses
// and one it cannot be reached for say why in the row, in French; a listing that failed
// offers "Réessayer"; a deletion waits for "Annuler" and leaves at once when the view is
// left; a click beside a dialog keeps what was typed.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, demoPassword, pauseService, resumeService } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const UNREACHABLE = 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez';
const SCANNING = 'Analyse antivirus en cours : réessayez dans quelques secondes';

/** A GET through the program's own API client, as the signed-in user. */
const fromService = <T>(session: Session, path: string) =>
  session.executeAsync<T>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then(done, (e) => done({ failed: String(e) }));`,
    path,
  );

const textOf = (session: Session, css: string) =>
  session.execute<string | null>(`return document.querySelector(arguments[0])?.textContent ?? null;`, css);

async function openModule(session: Session, title: string, ready: string): Promise<void> {
  await session.click(await waitFor(() => session.find(`.module-button[title="${title}"]`), `the module ${title}`, 30000));
  await waitFor(async () => (await session.findAll(ready)).length > 0, `the view of ${title}`, 20000);
}

/** Types into the field labelled `label` inside `dialog`. */
async function fill(session: Session, dialog: string, label: string, text: string): Promise<void> {
  const id = await session.execute<string>(
    `return [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent === arguments[1]).htmlFor;`, dialog, label);
  await session.sendKeys(await session.find(`[id="${id}"]`), text);
}

const fieldValue = (session: Session, dialog: string, label: string) =>
  session.execute<string>(
    `const id = [...document.querySelectorAll(arguments[0] + ' label')].find((l) => l.textContent === arguments[1]).htmlFor;
     return document.getElementById(id).value;`, dialog, label);

async function clickText(session: Session, css: string, text: string): Promise<void> {
  const button = await waitFor(async () => {
    for (const b of await session.findAll(css)) if ((await session.text(b)).trim() === text) return b;
    return null;
  }, `the button "${text}"`);
  await session.click(button!);
}

/** A click on the dimmed backdrop itself, beside the dialog box. */
const clickBackdrop = (session: Session, css: string) =>
  session.execute(`document.querySelector(arguments[0]).dispatchEvent(new MouseEvent('click', { bubbles: true }));`, css);

describe('refusals, retry and undo', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, claire, demoPassword);
    await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
  });

  after(async () => {
    await clearFaults();
    await resumeService('api').catch(() => undefined);
    await run?.stop(true);
  });

  it('keeps a vault entry whose name exists in its dialog, as typed, with the service’s reason', async () => {
    const { session } = run;
    await openModule(session, 'Coffre-fort', '.vault-row');
    const { secrets } = await fromService<{ secrets: { logical_name: string }[] }>(session, '/api/v1/vault/secrets');
    const taken = secrets[0]!.logical_name;
    await session.click(await session.find('.vault-add'));
    await waitFor(() => session.find('.vault-dialog'), 'the dialog');
    await fill(session, '.vault-dialog', 'Nom', ` ${taken.toUpperCase()} `);
    await fill(session, '.vault-dialog', 'Mot de passe', 'secret-e2e');
    await clickText(session, '.vault-dialog-actions button', 'Enregistrer');
    const refusal = await waitFor(() => textOf(session, '.vault-dialog [role="alert"]'), 'the refusal in the dialog');
    assert.equal(refusal, 'Un identifiant porte déjà ce nom');
    assert.equal(await fieldValue(session, '.vault-dialog', 'Nom'), ` ${taken.toUpperCase()} `);
    assert.equal(await fieldValue(session, '.vault-dialog', 'Mot de passe'), 'secret-e2e');
    await clickBackdrop(session, '.dialog-backdrop');
    assert.equal((await session.findAll('.vault-dialog')).length, 1, 'a click beside it keeps what was typed');
    await clickText(session, '.vault-dialog-actions button', 'Annuler');
    await waitFor(async () => (await session.findAll('.vault-dialog')).length === 0, 'the dialog closed');
  });

  it('keeps a contact whose phone is too long in its dialog, as typed, with the service’s reason', async () => {
    const { session } = run;
    await openModule(session, 'Contacts', '.contacts-row');
    await clickText(session, '.contacts-toolbar button', 'Nouveau');
    await waitFor(() => session.find('.contacts-dialog'), 'the dialog');
    const phone = '04 78 '.repeat(8);
    await fill(session, '.contacts-dialog', 'Nom', 'Zoé Refusée');
    await fill(session, '.contacts-dialog', 'Téléphone', phone);
    await clickText(session, '.contacts-dialog-actions button', 'Enregistrer');
    const refusal = await waitFor(() => textOf(session, '.contacts-dialog [role="alert"]'), 'the refusal in the dialog');
    assert.equal(refusal, 'Champ « Téléphone » trop long (40 caractères au plus)');
    assert.equal(await fieldValue(session, '.contacts-dialog', 'Nom'), 'Zoé Refusée');
    assert.equal(await fieldValue(session, '.contacts-dialog', 'Téléphone'), phone);
    await clickBackdrop(session, '.dialog-backdrop');
    assert.equal((await session.findAll('.contacts-dialog')).length, 1, 'a click beside it keeps what was typed');
    await clickText(session, '.contacts-dialog-actions button', 'Annuler');
  });

  it('says in the row why a download did not start, and offers "Réessayer" for a listing the service could not give', async () => {
    const { session } = run;
    await openModule(session, 'Documents', '.documents-row .documents-download');
    const row = await session.execute<string>(`return document.querySelector('.documents-row .documents-download').closest('[data-document]').dataset.document;`);
    const download = `.documents-row[data-document="${row}"] .documents-download`;
    const refusal = `.documents-row[data-document="${row}"] [role="alert"]`;

    await addFault({ service: 'api', method: 'GET', path: '/api/v1/documents/download', kind: 'status', status: 409, body: JSON.stringify({ message: SCANNING }) });
    await session.click(await session.find(download));
    assert.equal(await waitFor(() => textOf(session, refusal), 'the refusal in the row'), SCANNING);
    assert.deepEqual(run.openedUrls(), []);

    await pauseService('api');
    try {
      await session.click(await session.find(download));
      assert.equal(await waitFor(async () => {
        const text = await textOf(session, refusal);
        return text === SCANNING ? null : text;
      }, 'the transport failure in the row', 20000), UNREACHABLE);
      await clickText(session, '.page-frame-refresh', 'Actualiser');
      const shown = await waitFor(() => textOf(session, '.documents-body .error-view-detail'), 'the error view', 20000);
      assert.equal(shown, UNREACHABLE);
    } finally {
      await resumeService('api');
    }
    await clickText(session, '.error-view-retry', 'Réessayer');
    await waitFor(async () => (await session.findAll(download)).length === 1, 'the listing back');
  });

  it('takes a deletion back with "Annuler", and sends one at once when the view is left', async () => {
    const { session } = run;
    const listed = async () => (await fromService<{ id: string; path: string | null }[]>(session, '/api/v1/documents')).filter((d) => d.path !== null);
    const [kept, deleted] = await listed();
    const row = (id: string) => `.documents-row[data-document="${id}"]`;

    await session.click(await session.find(`${row(kept!.id)} .documents-delete`));
    const notice = await waitFor(() => textOf(session, '.undo-toast[role="status"]'), 'the notice');
    assert.match(notice!, /^Document « .+ » supprimé\s*Annuler$/);
    assert.equal((await session.findAll(row(kept!.id))).length, 0, 'the row hidden meanwhile');
    await clickText(session, '.undo-toast-button', 'Annuler');
    await waitFor(async () => (await session.findAll(row(kept!.id))).length === 1, 'the row back');
    await new Promise((resolve) => setTimeout(resolve, 6000));
    assert.ok((await listed()).some((d) => d.id === kept!.id), 'never sent');

    await session.click(await session.find(`${row(deleted!.id)} .documents-delete`));
    await waitFor(() => textOf(session, '.undo-toast[role="status"]'), 'the notice');
    const left = Date.now();
    await openModule(session, 'Contacts', '.contacts-row');
    await waitFor(async () => !(await listed()).some((d) => d.id === deleted!.id), 'the deletion sent on leaving', 4000);
    assert.ok(Date.now() - left < 4000, 'sent before its delay ran out');
  });

  it('takes a conversation’s deletion back with "Annuler"', async () => {
    const { session } = run;
    await openModule(session, 'Assistant', '.chat-new');
    await session.click(await session.find('.chat-new'));
    await waitFor(async () => (await session.findAll('.chat-entry')).length === 1, 'the conversation');
    await session.execute(`document.querySelector('.chat-entry-delete').click();`);
    assert.equal(await waitFor(() => textOf(session, '.undo-toast-text'), 'the notice'), 'Conversation « Nouvelle conversation » supprimée');
    assert.equal((await session.findAll('.chat-entry')).length, 0);
    await clickText(session, '.undo-toast-button', 'Annuler');
    await waitFor(async () => (await session.findAll('.chat-entry')).length === 1, 'the conversation back');
  });
});
