// Contacts in the real program against the sandbox: a search typed letter by letter whose
// first answer comes late, then a contact created, edited and deleted, each checked on the
// service side.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

// Not julien: the session scenario needs him without a database key in the shared keyring.
const sophie = 'sophie.bernard@martin-immobilier.test';

interface Contact { id: string; display_name: string; email: string; phone: string; company: string; notes: string; metadata: Record<string, unknown> }

/** A call to the service from the page, with the signed-in user's token. */
function fromService<T>(session: Session, method: 'get' | 'put', path: string, body?: unknown): Promise<T> {
  return session.executeAsync<T>(
    `const done = arguments[arguments.length - 1];
     const api = window.__TAVRIN_AUTOMATION__.api;
     (arguments[0] === 'get' ? api.get(arguments[1]) : api.put(arguments[1], arguments[2])).then(done, (e) => done({ failed: String(e) }));`,
    method, path, body,
  );
}

const search = (session: Session, q: string) => fromService<Contact[]>(session, 'get', `/api/v1/contacts?q=${encodeURIComponent(q)}`);

const shown = (session: Session) =>
  session.execute<{ names: string[]; loading: boolean; detail: string | null; dialog: boolean }>(`
    return {
      names: [...document.querySelectorAll('.contacts-row-name')].map((n) => n.textContent),
      loading: document.body.innerText.includes('Chargement…'),
      detail: document.querySelector('.contacts-detail')?.textContent ?? null,
      dialog: document.querySelector('.contacts-dialog') !== null,
    };`);

const BACKSPACE = '\uE003';

/** Types into the search field as a user would, one key after another. */
async function typeSearch(session: Session, keys: string): Promise<void> {
  await session.sendKeys(await session.find('.contacts-search'), keys);
}

async function clearSearch(session: Session): Promise<void> {
  const length = await session.execute<number>(`return document.querySelector('.contacts-search').value.length;`);
  if (length > 0) await typeSearch(session, BACKSPACE.repeat(length));
}

/** Waits until the list drawn starts with the names of `expected`. */
async function waitForList(session: Session, expected: Contact[], what: string): Promise<string[]> {
  const names = await waitFor(async () => {
    const { names, loading } = await shown(session);
    const same = !loading && names.length > 0 && names.every((name, i) => name === expected[i]?.display_name);
    return same ? names : null;
  }, what);
  return names!;
}

async function fillField(session: Session, label: string, text: string): Promise<void> {
  const id = await session.execute<string>(
    `return [...document.querySelectorAll('.contacts-dialog label')].find((l) => l.textContent === arguments[0]).htmlFor;`, label);
  const field = await session.find(`[id="${id}"]`);
  const length = await session.execute<number>('return arguments[0].value.length;', field);
  await session.sendKeys(field, BACKSPACE.repeat(length) + text);
}

async function clickButton(session: Session, text: string): Promise<void> {
  const button = await waitFor(async () => {
    for (const b of await session.findAll('button')) {
      if ((await session.execute<string>('return arguments[0].textContent;', b)) === text) return b;
    }
    return null;
  }, `the button "${text}"`);
  await session.click(button!);
}

describe('contacts', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Contacts"]'), 'the contacts module'));
    await waitFor(async () => (await shown(run.session)).names.length > 0, 'the directory');
  });

  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('shows only the answer to the last key when the answer to the one before comes late', async () => {
    const { session } = run;
    const [overtaken, last] = [await search(session, 'm'), await search(session, 'ma')];
    assert.ok(last.length > 0, 'the demo directory has names with "ma"');
    assert.notDeepEqual(overtaken.slice(0, 10).map((c) => c.id), last.slice(0, 10).map((c) => c.id), 'the two answers differ');

    await addFault({ service: 'api', path: '/api/v1/contacts', kind: 'slow', delay_ms: 2500, times: 1 });
    await typeSearch(session, 'm');
    await typeSearch(session, 'a');
    const names = await waitForList(session, last, 'the answer for "ma"');
    await new Promise((resolve) => setTimeout(resolve, 3500));
    const after = await shown(session);
    assert.deepEqual(after.names, names, 'the late answer for "m" changed nothing');
    assert.equal(await session.execute<string>(`return document.querySelector('.contacts-search').value;`), 'ma');

    await clearSearch(session);
    await waitForList(session, await fromService<Contact[]>(session, 'get', '/api/v1/contacts'), 'the whole directory again');
  });

  it('creates, edits and deletes a contact; the edit keeps the metadata the service holds', async () => {
    const { session } = run;
    const name = 'Zoé Essai-Bout-en-bout';

    await clickButton(session, 'Nouveau');
    await waitFor(async () => (await shown(session)).dialog, 'the dialog');
    assert.equal(await session.execute<string>(`return document.activeElement?.id === document.querySelector('.contacts-dialog input')?.id ? 'Nom' : '';`), 'Nom');
    await fillField(session, 'Nom', name);
    await fillField(session, 'Email', 'zoe.essai@exemple.test');
    await clickButton(session, 'Enregistrer');
    await waitFor(async () => !(await shown(session)).dialog, 'the dialog closed');
    const [created] = await search(session, 'zoe essai-bout');
    assert.equal(created?.display_name, name);
    assert.deepEqual(created?.metadata, {});

    // Another tool enriches the contact on the service side; the directory must not lose it.
    const metadata = { source: 'crm', tags: ['vip', 'été'], nested: { n: 2, none: null } };
    await fromService(session, 'put', `/api/v1/contacts/${created!.id}`, { metadata });

    await typeSearch(session, 'ZOE ESSAI');
    await waitForList(session, [created!], 'the contact found without its accent');
    await session.click(await session.find('.contacts-row'));
    await waitFor(async () => (await shown(session)).detail?.includes('zoe.essai@exemple.test'), 'the detail panel');

    await clickButton(session, 'Modifier');
    await waitFor(async () => (await shown(session)).dialog, 'the edit dialog');
    await fillField(session, 'Téléphone', '04 78 00 11 22');
    await clickButton(session, 'Enregistrer');
    await waitFor(async () => {
      const s = await shown(session);
      return !s.dialog && s.detail?.includes('04 78 00 11 22');
    }, 'the detail with the new phone');
    const [edited] = await search(session, '0478001122');
    assert.equal(edited?.id, created!.id);
    assert.equal(edited?.phone, '04 78 00 11 22');
    assert.deepEqual(edited?.metadata, metadata);

    await clickButton(session, 'Supprimer');
    await waitFor(async () => (await shown(session)).detail === null, 'the selection cleared');
    // The deletion leaves once its "Annuler" has run out.
    await waitFor(async () => (await search(session, 'zoe essai-bout')).length === 0, 'the contact deleted on the service', 20000);
    await waitFor(async () => session.execute<boolean>(`return document.body.innerText.includes('Aucun contact');`), 'the empty search');
  });
});
