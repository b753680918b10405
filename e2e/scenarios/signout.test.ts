// Signing out with intents the service has not taken: the program tries to send them,
// and, the service being out of reach, asks before clearing them with the replica.
// "Annuler" keeps them queued; confirming signs out and they are gone.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { signInWithItems } from '../lib/items.ts';
import { clearFaults, demoPassword, pauseService, resumeService, serverRow } from '../lib/sandbox.ts';
import { enqueueInPage, loginViewShown, SIGN_OUT, signInThroughView, storedSession, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';
const stamp = Date.now();

const question = (session: Session) =>
  session.execute<string | null>(`return document.querySelector('.sign-out-dialog .sign-out-text')?.textContent ?? null;`);
const focusedText = (session: Session) => session.execute<string>(`return document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim() ?? '';`);
const dialogButton = async (session: Session, text: string) => {
  for (const button of await session.findAll('.sign-out-dialog button')) if ((await session.text(button)).trim() === text) return button;
  throw new Error(`no button "${text}" in the sign-out question`);
};

describe('sign-out with unsent intents', () => {
  let run: Run;
  const items = [`e2e-unsent-${stamp}-1`, `e2e-unsent-${stamp}-2`];

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInWithItems(run.session, sophie, items, 'Non envoyé');
  });

  after(async () => {
    await resumeService('api').catch(() => undefined);
    await clearFaults();
    await run?.stop(true);
  });

  it('asks with the count while the service is out of reach; "Annuler" keeps the intents, confirming clears them', async () => {
    const { session } = run;
    await pauseService('api');
    for (const id of items) await enqueueInPage(session, 'item.status', { id, status: 'DONE' });
    await waitForCounts(session, (c) => c.queue === 2, 'two intents waiting');

    await session.click(await session.find(SIGN_OUT));
    // First "Envoi des modifications en attente…", then, the service being out of reach, the question.
    await waitFor(async () => (await question(session))?.includes('perdues'), 'the sign-out question', 30000);
    assert.equal(await question(session), '2 modifications non envoyées seront perdues');
    assert.equal(await session.execute<string>(`return document.querySelector('.sign-out-hint').textContent;`), 'Le service ne les a pas encore reçues. Annulez pour les garder.');
    // The safe choice has the focus.
    assert.equal(await focusedText(session), 'Annuler');
    // TAVRIN_E2E_SHOTS=<folder> keeps a picture of the question, to look at.
    if (process.env.TAVRIN_E2E_SHOTS) writeFileSync(join(process.env.TAVRIN_E2E_SHOTS, 'sign-out-question.png'), await session.screenshot());

    await session.click(await dialogButton(session, 'Annuler'));
    await waitFor(async () => (await question(session)) === null, 'the question to close');
    assert.equal(await loginViewShown(session), false);
    assert.equal((await waitForCounts(session, () => true, 'the replica')).queue, 2, 'both intents still queued');
    assert.equal(await focusedText(session), 'Se déconnecter', 'the focus back on the sign-out button');

    await session.click(await session.find(SIGN_OUT));
    await waitFor(async () => (await question(session))?.includes('perdues'), 'the question again', 30000);
    await session.click(await dialogButton(session, 'Se déconnecter'));
    await waitFor(() => loginViewShown(session), 'the login view');
    assert.equal(await storedSession(session), null);

    await resumeService('api');
    await signInThroughView(session, sophie, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    await waitForCounts(session, (c) => c.items > 0 && c.queue === 0, 'the synced rows, nothing queued');
    // Long enough for a queued intent to have been sent, had one survived.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    for (const id of items) assert.equal((await serverRow('actionable_items', id))?.status, 'NEW', id);
  });

  it('sends what waits and signs out without asking once the service answers', async () => {
    const { session } = run;
    // The sync service down: nothing uploads the intent before the sign-out does.
    await pauseService('sync');
    try {
      await enqueueInPage(session, 'item.status', { id: items[0], status: 'IN_PROGRESS' });
      await waitForCounts(session, (c) => c.queue === 1, 'one intent waiting');
      await session.click(await session.find(SIGN_OUT));
      await waitFor(() => loginViewShown(session), 'the login view', 30000);
    } finally {
      await resumeService('sync');
    }
    assert.equal((await serverRow('actionable_items', items[0]))?.status, 'IN_PROGRESS');
  });
});
