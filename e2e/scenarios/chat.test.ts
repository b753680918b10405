// The assistant in the real program against the sandbox: a question sent with Enter gets
// the service's streamed answer over the page's own connection; after a restart the
// conversation is first and active; a 503 from the service shows its French error; signing
// out and in again keeps the history; another user of the same organisation signed in on
// the same computer sees none of it.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, failRoute } from '../lib/sandbox.ts';
import { loginViewShown, signInThroughView, signOutThroughRail } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const julien = 'julien.roux@martin-immobilier.test';
const ENTER = '\uE007';

interface Shown {
  bubbles: string[];
  titles: string[];
  active: string | null;
  busy: boolean;
  alert: string | null;
}

const shown = (session: Session) =>
  session.execute<Shown>(`
    return {
      bubbles: [...document.querySelectorAll('.chat-bubble')].map((b) => b.textContent),
      titles: [...document.querySelectorAll('.chat-entry-title')].map((b) => b.textContent),
      active: document.querySelector('.chat-entry[aria-current="true"] .chat-entry-title')?.textContent ?? null,
      busy: document.querySelector('.chat-busy') !== null,
      alert: document.querySelector('.chat-error')?.textContent ?? null,
    };`);

async function openAssistant(session: Session): Promise<void> {
  await session.click(await waitFor(() => session.find('.module-button[title="Assistant"]'), 'the assistant module', 30000));
  await waitFor(() => session.find('textarea.chat-input'), 'the input bar');
}

async function ask(session: Session, question: string): Promise<void> {
  const input = await session.find('textarea.chat-input');
  await session.sendKeys(input, question);
  await session.sendKeys(input, ENTER);
}

describe('assistant', () => {
  let run: Run | undefined;
  const question = `Quels incidents sont ouverts ? (${Date.now()})`;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('shows the streamed answer, and the conversation first and active after a restart', async () => {
    const { session } = run!;
    await waitFor(() => loginViewShown(session), 'the login view');
    await signInThroughView(session, claire, demoPassword);
    await openAssistant(session);
    await ask(session, question);
    const answered = (await waitFor(async () => {
      const now = await shown(session);
      return now.bubbles.length === 2 && !now.busy ? now : null;
    }, 'the answer', 30000))!;
    assert.equal(answered.bubbles[0], question);
    assert.match(answered.bubbles[1]!, /^Voici ce que je trouve dans vos données\.\n\n(\d+ incidents? ouverts? :|Aucun incident)/);
    assert.equal(answered.alert, null);
    assert.deepEqual([answered.titles[0], answered.active], [question.slice(0, 48), question.slice(0, 48)]);

    const home = run!.home;
    await run!.stop();
    run = await startApp({ home });
    await openAssistant(run.session);
    const after = (await waitFor(async () => {
      const now = await shown(run!.session);
      return now.bubbles.length === 2 ? now : null;
    }, 'the stored conversation'))!;
    assert.equal(after.titles[0], question.slice(0, 48));
    assert.equal(after.active, question.slice(0, 48));
    assert.deepEqual(after.bubbles, answered.bubbles);
  });

  it('shows the French error of an unavailable assistant, the question back in the input and not in the thread', async () => {
    const { session } = run!;
    const before = await shown(session);
    await failRoute('api', '/api/v1/chat/stream', 503);
    await ask(session, 'Et les loyers impayés ?');
    const failed = (await waitFor(async () => {
      const now = await shown(session);
      return now.alert !== null && !now.busy ? now : null;
    }, 'the error'))!;
    assert.equal(failed.alert, 'assistant indisponible (503)');
    assert.deepEqual(failed.bubbles, before.bubbles);
    assert.equal(await session.execute<string>(`return document.querySelector('textarea.chat-input').value;`), 'Et les loyers impayés ?');
  });

  it('keeps the history across sign-out and sign-in', async () => {
    const { session } = run!;
    await signOutThroughRail(session);
    // A sign-out first sends what waits, for a bounded time.
    await waitFor(() => loginViewShown(session), 'the login view', 30000);
    await signInThroughView(session, claire, demoPassword);
    await openAssistant(session);
    const kept = (await waitFor(async () => {
      const now = await shown(session);
      return now.bubbles.length === 2 ? now : null;
    }, 'the kept conversation'))!;
    assert.equal(kept.titles[0], question.slice(0, 48));
    assert.equal(kept.bubbles[0], question);
  });

  it('shows none of it to another user of the organisation on this computer, and all of it to its owner again', async () => {
    const { session } = run!;
    await signOutThroughRail(session);
    // A sign-out first sends what waits, for a bounded time.
    await waitFor(() => loginViewShown(session), 'the login view', 30000);
    await signInThroughView(session, julien, demoPassword);
    await openAssistant(session);
    await waitFor(() => session.find('.chat-panel-empty'), '"Aucune conversation." for the second user');
    const theirs = await shown(session);
    assert.deepEqual([theirs.titles, theirs.bubbles], [[], []]);

    await signOutThroughRail(session);
    // A sign-out first sends what waits, for a bounded time.
    await waitFor(() => loginViewShown(session), 'the login view', 30000);
    await signInThroughView(session, claire, demoPassword);
    await openAssistant(session);
    const hers = (await waitFor(async () => {
      const now = await shown(session);
      return now.bubbles.length === 2 ? now : null;
    }, 'her conversation back'))!;
    assert.equal(hers.titles[0], question.slice(0, 48));
  });
});
