// Condominium management in the real program against the sandbox: a building created,
// edited and deleted through its dialog, each step checked on the service side (the edit
// must send back the country the service holds), a building still used by leases and
// meetings whose deletion the service refuses, shown with its reason and the card back, and
// the general meetings as the service lists them.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

// Not julien nor thomas: other scenarios need them without a database key in the shared keyring.
const marc = 'marc.lefebvre@horizon-syndic.test';

const BUILDINGS = '/api/v1/modules/syndic/buildings';

interface Building { id: string; name: string; address: string; postal_code: string; city: string; country: string; lots_count: number }
/** "2026-03-14" as users read it: "14/03/2026". */
const frenchDay = (date: string) => date.replace(/^(\d{4})-(\d{2})-(\d{2})$/, '$3/$2/$1');

interface Meeting { type?: string; building?: string | null; date: string; quorum?: number | null; status: string }

/** A call to the service from the page, with the signed-in user's token. */
function fromService<T>(session: Session, method: 'get' | 'put', path: string, body?: unknown): Promise<T> {
  return session.executeAsync<T>(
    `const done = arguments[arguments.length - 1];
     const api = window.__TAVRIN_AUTOMATION__.api;
     (arguments[0] === 'get' ? api.get(arguments[1]) : api.put(arguments[1], arguments[2])).then(done, (e) => done({ failed: String(e) }));`,
    method, path, body,
  );
}

const serviceBuildings = (session: Session) => fromService<Building[]>(session, 'get', BUILDINGS);

const shown = (session: Session) =>
  session.execute<{ cards: string[]; dialog: boolean }>(`
    return {
      cards: [...document.querySelectorAll('.syndic-card')].map((c) => c.textContent),
      dialog: document.querySelector('.syndic-dialog') !== null,
    };`);

const BACKSPACE = '\uE003';

async function fillField(session: Session, label: string, text: string): Promise<void> {
  const id = await session.execute<string>(
    `return [...document.querySelectorAll('.syndic-dialog label')].find((l) => l.textContent === arguments[0]).htmlFor;`, label);
  const field = await session.find(`[id="${id}"]`);
  const length = await session.execute<number>('return arguments[0].value.length;', field);
  await session.sendKeys(field, BACKSPACE.repeat(length) + text);
}

async function clickButton(session: Session, text: string, within = 'body'): Promise<void> {
  const button = await waitFor(async () => {
    for (const b of await session.findAll(`${within} button`)) {
      if ((await session.execute<string>('return arguments[0].textContent;', b)) === text) return b;
    }
    return null;
  }, `the button "${text}"`);
  await session.click(button!);
}

/** Opens the dialog of the card whose name is `name`. */
async function editCard(session: Session, name: string): Promise<void> {
  const index = await waitFor(async () => {
    const i = await session.execute<number>(
      `return [...document.querySelectorAll('.syndic-card-name')].findIndex((n) => n.textContent === arguments[0]);`, name);
    return i >= 0 ? i + 1 : null;
  }, `the card of ${name}`);
  await clickButton(session, 'Modifier', `.syndic-card:nth-child(${index})`);
  await waitFor(async () => (await shown(session)).dialog, 'the edit dialog');
}

async function openView(session: Session, route: string): Promise<void> {
  await session.click(await waitFor(() => session.find(`.side-panel-link[href="#${route}"]`), `the entry of ${route}`));
  await waitFor(async () => (await session.execute<string>('return location.hash;')) === `#${route}`, route);
}

describe('condominium management', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, marc, demoPassword);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Syndic"]'), 'the syndic module'));
    await waitFor(async () => (await shown(run.session)).cards.length > 0, 'the buildings');
  });

  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('creates, edits and deletes a building; the edit sends back the country the service holds', async () => {
    const { session } = run;
    const name = 'Résidence Essai Bout-en-bout';
    const before = await serviceBuildings(session);
    assert.equal((await shown(session)).cards.length, before.length);

    await clickButton(session, 'Nouvelle résidence');
    await waitFor(async () => (await shown(session)).dialog, 'the dialog');
    assert.equal(await session.execute<string>(`return document.activeElement === document.querySelector('.syndic-dialog input') ? 'Nom' : '';`), 'Nom');
    assert.equal(await session.execute<boolean>(`return document.querySelector('.syndic-delete') === null;`), true);
    await fillField(session, 'Nom', name);
    await fillField(session, 'Adresse', '3 allée de Tourny');
    await fillField(session, 'Code postal', '33000');
    await fillField(session, 'Ville', 'Bordeaux');
    await fillField(session, 'Nombre de lots', '18');
    await clickButton(session, 'Enregistrer');
    await waitFor(async () => {
      const s = await shown(session);
      return !s.dialog && s.cards.some((c) => c.startsWith(name));
    }, 'the new card');
    assert.ok((await shown(session)).cards.includes(`${name}Modifier3 allée de Tourny, 33000 Bordeaux18 lots`));
    const created = (await serviceBuildings(session)).find((b) => b.name === name);
    assert.deepEqual(created && { ...created, id: '' }, {
      id: '', name, address: '3 allée de Tourny', postal_code: '33000', city: 'Bordeaux', country: 'FR', lots_count: 18,
    });

    // Another tool files the building under Belgium; the register must not put it back to FR.
    await fromService(session, 'put', `${BUILDINGS}/${created!.id}`, { country: 'BE' });
    await openView(session, '/syndic/ag');
    await openView(session, '/syndic/buildings');
    await editCard(session, name);
    await fillField(session, 'Nombre de lots', '');
    await fillField(session, 'Ville', 'Mérignac');
    await clickButton(session, 'Enregistrer');
    await waitFor(async () => (await shown(session)).cards.includes(`${name}Modifier3 allée de Tourny, 33000 Mérignac0 lot`), 'the edited card');
    const edited = (await serviceBuildings(session)).find((b) => b.id === created!.id);
    assert.equal(edited?.country, 'BE');
    assert.equal(edited?.city, 'Mérignac');
    assert.equal(edited?.lots_count, 0);

    await editCard(session, name);
    await clickButton(session, 'Supprimer');
    await waitFor(async () => {
      const s = await shown(session);
      return !s.dialog && s.cards.length === before.length && !s.cards.some((c) => c.startsWith(name));
    }, 'the card gone');
    // The deletion leaves once its "Annuler" has run out.
    await waitFor(async () => (await serviceBuildings(session)).length === before.length, 'the building deleted on the service', 20000);
    assert.deepEqual((await serviceBuildings(session)).map((b) => b.id), before.map((b) => b.id));
  });

  it('brings a building back with the service’s reason when it refuses to delete one its leases and meetings use', async () => {
    const { session } = run;
    const [used] = await serviceBuildings(session);
    await editCard(session, used!.name);
    await clickButton(session, 'Supprimer');
    const toast = () => session.execute<{ text: string; role: string } | null>(
      `const t = document.querySelector('.undo-toast'); return t && { text: t.querySelector('.undo-toast-text').textContent, role: t.getAttribute('role') };`);
    assert.deepEqual(await toast(), { text: `« ${used!.name} » supprimée`, role: 'status' });
    assert.ok(!(await shown(session)).cards.some((c) => c.startsWith(used!.name)), 'the card hidden while "Annuler" is offered');
    const refused = await waitFor(async () => {
      const t = await toast();
      return t?.role === 'alert' ? t.text : null;
    }, 'the refusal', 20000);
    assert.ok(refused!.startsWith(`« ${used!.name} » non supprimée — Résidence encore rattachée à `), refused!);
    assert.match(refused!, /\d+ (assemblée générale|assemblées générales) : suppression impossible$/);
    await waitFor(async () => (await shown(session)).cards.some((c) => c.startsWith(used!.name)), 'the card back');
    assert.ok((await serviceBuildings(session)).some((b) => b.id === used!.id));
    assert.equal((await shown(session)).cards.length, (await serviceBuildings(session)).length);
    await session.click(await session.find('.undo-toast-button'));
    await waitFor(async () => (await toast()) === null, 'the refusal closed');
  });

  it('lists the general meetings as the service gives them, their dates in French', async () => {
    const { session } = run;
    const meetings = await fromService<Meeting[]>(session, 'get', '/api/v1/syndic/ags');
    assert.ok(meetings.some((m) => m.quorum === 0) && meetings.some((m) => m.quorum == null), 'the demo has quorums 0 and none');
    await openView(session, '/syndic/ag');
    const rows = await waitFor(async () => {
      const found = await session.execute<string[][]>(`return [...document.querySelectorAll('.syndic-meeting')].map((row) =>
        [...row.querySelectorAll('.syndic-meeting-title, .syndic-meeting-detail, .syndic-badge')].map((n) => n.textContent));`);
      return found.length > 0 ? found : null;
    }, 'the meetings');
    assert.deepEqual(rows, meetings.map((m) => [
      (m.type === 'extraordinary' ? 'AG extraordinaire' : 'AG ordinaire') + (m.building ? ` · ${m.building}` : ''),
      m.quorum == null ? frenchDay(m.date) : `${frenchDay(m.date)} · quorum ${m.quorum}%`,
      m.status,
    ]));
  });
});
