// Honest and French in the real program against the sandbox: before the first
// synchronisation, with the sync service out of reach, the replica's lists and the
// palette say the data is arriving and why, never that there is nothing, and the status
// bar never says "Connecté"; the next user on the machine lands on "Flux"; the assistant
// keeps a question that could not be sent and holds it once when sent again; failures read
// in French, never by an English class name; residences come in natural French order.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, pauseService, resumeService } from '../lib/sandbox.ts';
import { SIGN_OUT, signInThroughView, signOutThroughRail, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const nadia = 'nadia.benali@horizon-syndic.test';
const CONTROL = '\uE009';
const ESCAPE = '\uE00C';

const ARRIVING = 'Les données arrivent…';
const OFFLINE_HINT = 'Hors ligne : les données s’afficheront dès le retour du réseau';
const UNREACHABLE = 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez';

/** Records every word of the status bar's sync item from now on. */
const RECORD_WORDS = `
  window.__syncWords = [];
  const note = () => {
    const word = document.querySelector('.status-sync')?.textContent;
    if (word && window.__syncWords.at(-1) !== word) window.__syncWords.push(word);
  };
  new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });`;

const centred = (session: Session) =>
  session.execute<{ text: string; hint: string } | null>(`
    const view = document.querySelector('.centred-view');
    return view && { text: view.querySelector('.centred-view-text')?.textContent ?? '', hint: view.querySelector('.centred-view-hint')?.textContent ?? '' };`);

const go = (session: Session, path: string) => session.execute(`location.hash = arguments[0];`, path);

/** TAVRIN_E2E_SHOTS=<folder> keeps a picture of what the user sees, to look at. */
async function keepShot(session: Session, name: string): Promise<void> {
  if (process.env.TAVRIN_E2E_SHOTS) writeFileSync(join(process.env.TAVRIN_E2E_SHOTS, `${name}.png`), await session.screenshot());
}

const bubbles = (session: Session) => session.execute<string[]>(`return [...document.querySelectorAll('.chat-bubble')].map((b) => b.textContent);`);

/** A call to the service from the page, with the signed-in user's token. */
function post(session: Session, path: string, body: unknown): Promise<unknown> {
  return session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.post(arguments[0], arguments[1]).then(done, (e) => done({ failed: String(e) }));`,
    path,
    body,
  );
}

describe('honest and French', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    await pauseService('sync');
    run = await startApp();
  });
  after(async () => {
    await Promise.all((['sync', 'api'] as const).map((name) => resumeService(name).catch(() => undefined)));
    await run?.stop(true);
  });

  it('says the data is arriving, and why, before the first synchronisation with the sync service out of reach', async () => {
    const { session } = run;
    await waitFor(() => session.find('input[type=email]'), 'the login view');
    await session.execute(RECORD_WORDS);
    await signInThroughView(session, claire, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    for (const [path, what] of [['/feed', 'the feed'], ['/rental/leases', 'the leases'], ['/rental/payments', 'the rents expected']]) {
      await go(session, path);
      let last: unknown = null;
      const shown = await waitFor(async () => {
        const view = await centred(session);
        last = { view, bar: await session.execute<string>(`return document.querySelector('.status-bar')?.innerText ?? '';`) };
        return view?.hint === OFFLINE_HINT ? view : null;
      }, `${what} saying the data is arriving`, 30000).catch((error: Error) => {
        throw new Error(`${error.message}; last shown: ${JSON.stringify(last)}`);
      });
      assert.equal(shown!.text, ARRIVING, what);
      await keepShot(session, `arriving-${path.replaceAll('/', '-').slice(1)}`);
    }

    // The palette's replica groups say the same, rather than "Aucun résultat".
    await session.press('k', [CONTROL]);
    const field = await waitFor(() => session.find('.palette input[role="combobox"]'), 'the palette');
    await session.sendKeys(field, 'martin');
    const group = await waitFor(() => session.find('.palette-results[data-query="martin"] [data-arriving="leases"]'), 'the leases group arriving');
    assert.equal(await session.execute<string>(`return arguments[0].querySelector('.palette-note').textContent;`, group), `${ARRIVING} ${OFFLINE_HINT}`);
    assert.equal(await session.execute<boolean>(`return document.querySelector('.palette-results').innerText.includes('Aucun résultat');`), false);
    await session.press(ESCAPE);

    const before = await session.execute<string[]>('return window.__syncWords;');
    assert.ok(!before.includes('Connecté'), `"Connecté" before any data: ${JSON.stringify(before)}`);
    assert.equal(before.at(-1), 'Hors ligne', `the status bar ends on its reason: ${JSON.stringify(before)}`);

    await resumeService('sync');
    await waitForCounts(session, (c) => c.leases > 0 && c.payments > 0, 'the first rows', 90000);
    await waitFor(async () => (await session.execute<string>(`return document.querySelector('.status-sync').textContent;`)) === 'Connecté', '"Connecté"', 60000);
    await waitFor(async () => (await centred(session))?.text !== ARRIVING, 'the rents expected, listed or said to be none');
    assert.equal(await session.execute<boolean>(`return document.body.innerText.includes(arguments[0]);`, ARRIVING), false);
  });

  it('lands the next user on "Flux", not on the screen the last one left', async () => {
    const { session } = run;
    await go(session, '/contacts');
    await waitFor(() => session.find('.contacts-search'), 'the contacts');
    await signOutThroughRail(session);
    await signInThroughView(session, nadia, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    await waitFor(() => session.find('.feed-view'), 'the feed');
    assert.equal(await session.execute<string>('return location.hash;'), '#/feed');
  });

  it('keeps a question the assistant could not get in the input, and holds it once when sent again', async () => {
    const { session } = run;
    const question = 'Quels baux finissent ce mois-ci ?';
    await go(session, '/chat');
    const input = await waitFor(() => session.find('textarea.chat-input'), 'the assistant');
    await pauseService('api');
    await session.sendKeys(input, question);
    await session.click(await session.find('.chat-send'));
    const error = await waitFor(() => session.find('.chat-error'), 'the failure', 45000);
    assert.equal(await session.text(error), UNREACHABLE);
    assert.equal(await session.execute<string>(`return document.querySelector('textarea.chat-input').value;`), question);
    assert.deepEqual(await bubbles(session), []);
    await keepShot(session, 'assistant-question-kept');

    await resumeService('api');
    await session.click(await session.find('.chat-send'));
    await waitFor(async () => (await bubbles(session)).length === 2, 'the question and its answer', 45000);
    assert.equal((await bubbles(session))[0], question);
    assert.equal(await session.execute<string>(`return document.querySelector('textarea.chat-input').value;`), '');
  });

  it('says a list the service could not give in French, without an English class name', async () => {
    const { session } = run;
    await pauseService('api');
    try {
      await go(session, '/contacts');
      const detail = await waitFor(() => session.find('.error-view-detail'), 'the error view', 45000);
      assert.equal(await session.text(detail), UNREACHABLE);
    } finally {
      await resumeService('api');
    }
  });

  it('lists residences in natural French order', async () => {
    const { session } = run;
    for (const name of ['Résidence 10', 'Résidence 2', 'Résidence 1']) {
      const made = await post(session, '/api/v1/modules/syndic/buildings', { name, address: '', city: 'Lyon', postal_code: '', country: 'FR', lots_count: 1 });
      assert.ok(!(made as { failed?: string } | null)?.failed, JSON.stringify(made));
    }
    await go(session, '/syndic/buildings');
    const names = await waitFor(async () => {
      const shown = await session.execute<string[]>(`return [...document.querySelectorAll('.syndic-card-name')].map((c) => c.textContent);`);
      return shown.includes('Résidence 10') ? shown : null;
    }, 'the residences', 30000);
    const numbered = names!.filter((name) => /^Résidence \d+$/.test(name));
    assert.deepEqual(numbered, ['Résidence 1', 'Résidence 2', 'Résidence 10']);
    const collator = new Intl.Collator('fr', { numeric: true });
    assert.ok(names!.every((name, i) => i === 0 || collator.compare(names![i - 1]!, name) <= 0), JSON.stringify(names));
  });
});
