// The feed and the on-call extension in the real program against the sandbox: every
// action goes through the offline queue to the API, and its effect comes back through
// synchronisation before the item changes tab.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { apiUrl } from '../lib/deployment.ts';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, control, demoPassword, pauseService, putServerRow, resumeService, serverRow } from '../lib/sandbox.ts';
import { signInThroughView, storedSession } from '../lib/session.ts';
import { setTheme } from '../lib/theme.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';
const stamp = Date.now();
const iso = (offsetMs = 0) => new Date(Date.now() + offsetMs).toISOString();
const hour = 3_600_000;

/** Tomorrow 08:00 in the zone the program runs in, which is this process's. */
const tomorrowAtEight = () => {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 8).toISOString();
};

const row = (id: string) => `.feed-row[data-item="${id}"]`;
const listed = async (session: Session, css: string) => (await session.findAll(css)).length > 0;

async function clickText(session: Session, css: string, text: string): Promise<void> {
  const target = await waitFor(async () => {
    for (const element of await session.findAll(css)) if ((await session.text(element)).trim() === text) return element;
    return null;
  }, `"${text}" in ${css}`);
  await session.click(target!);
}

/** Select an item in the current tab and wait for its detail pane. */
async function open(session: Session, id: string): Promise<void> {
  // The list may draw its rows again between finding the row and clicking it: found anew then.
  await waitFor(async () => {
    await session.click(await session.find(row(id)));
    return true;
  }, `the row of ${id}`, 30000);
  await waitFor(() => session.find(`.feed-detail[data-item="${id}"]`), `the detail of ${id}`);
}

async function showTab(session: Session, tab: string): Promise<void> {
  await session.click(await session.find(`.feed-tab[data-tab="${tab}"]`));
}

async function serverStatus(id: string, status: string, what: string, timeoutMs = 30000): Promise<Record<string, unknown>> {
  return waitFor(async () => {
    const found = await serverRow('actionable_items', id);
    return found?.status === status ? found : null;
  }, what, timeoutMs) as Promise<Record<string, unknown>>;
}

const waitingCount = (session: Session) =>
  session.execute<string>(`return document.querySelector('.status-waiting')?.textContent ?? '';`);

/** Empty the composer as the page sees an edit, then type `text` into it. */
async function replaceReply(session: Session, text: string): Promise<void> {
  const field = await session.find('.feed-composer textarea');
  await session.execute(`
    const field = document.querySelector('.feed-composer textarea');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, '');
    field.dispatchEvent(new Event('input', { bubbles: true }));`);
  await session.sendKeys(field, text);
}

/**
 * The computed `property` of the button of `css` showing `text`, and the colour `token`
 * resolves to in the theme in effect, both as the engine writes colours.
 */
const shownAndTokenColours = (session: Session, css: string, text: string, property: string, token: string) =>
  session.execute<{ shown: string | null; wanted: string }>(
    `const [css, text, property, token] = arguments;
     const button = [...document.querySelectorAll(css)].find((b) => b.textContent.trim() === text);
     const probe = document.createElement('span');
     probe.style.color = 'var(' + token + ')';
     document.body.append(probe);
     const wanted = getComputedStyle(probe).color;
     probe.remove();
     return { shown: button ? getComputedStyle(button).getPropertyValue(property) : null, wanted };`,
    css, text, property, token,
  );

describe('feed and on-call extension', () => {
  let run: Run;
  let tenant: string;

  const item = (id: string, fields: Record<string, unknown>) =>
    putServerRow('actionable_items', {
      id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '1', title: `Titre ${id}`,
      sender_name: 'Léa Fontaine', sender_email: 'lea.fontaine@exemple.test', created_at: iso(), updated_at: iso(), ...fields,
    });

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    const stored = await waitFor(() => storedSession(run.session), 'the stored session');
    tenant = (JSON.parse(stored!) as { tenantId: string }).tenantId;
    await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
  });
  after(async () => {
    await resumeService('api').catch(() => undefined);
    await run?.stop(true);
  });

  it('moves an item through the tabs as the service applies each action', async () => {
    const { session } = run;
    const id = `e2e-feed-triage-${stamp}`;
    await item(id, { ai_summary: 'Fuite sous l’évier signalée' });
    await showTab(session, 'all');
    const steps = [
      ['En cours', 'IN_PROGRESS', 'progress'],
      ['En veille', 'SNOOZED', 'snoozed'],
      ['Traité', 'DONE', 'done'],
      ['Corbeille', 'ARCHIVED', 'trash'],
    ] as const;
    for (const [button, status, tab] of steps) {
      await open(session, id);
      const before = tomorrowAtEight();
      await clickText(session, '.feed-actions button', button);
      const applied = await serverStatus(id, status, `${button} applied by the service`);
      if (status === 'SNOOZED') assert.ok([before, tomorrowAtEight()].includes(String(applied.snoozed_until)), String(applied.snoozed_until));
      await showTab(session, tab);
      await waitFor(() => listed(session, row(id)), `the item in the "${tab}" tab`, 30000);
    }
    await showTab(session, 'all');
    await waitFor(async () => !(await listed(session, row(id))), 'the archived item to leave "Tous"');
  });

  it('sends the reply as edited', async () => {
    const { session } = run;
    const id = `e2e-feed-reply-${stamp}`;
    await item(id, { ai_draft_reply: 'Bonjour, nous revenons vers vous.' });
    await showTab(session, 'all');
    await open(session, id);
    await clickText(session, '.feed-detail-footer button', 'Répondre');
    await replaceReply(session, 'Bonjour, le plombier passe jeudi à 9 h.');
    await clickText(session, '.feed-composer button', 'Envoyer');
    await serverStatus(id, 'WAITING_REPLY', 'the reply sent by the service');
    const replies = await control<{ body: string; recipient: string }[]>('GET', `/replies?item_id=${id}`);
    assert.deepEqual(replies.map((r) => [r.recipient, r.body]), [['lea.fontaine@exemple.test', 'Bonjour, le plombier passe jeudi à 9 h.']]);
    await showTab(session, 'progress');
    await waitFor(() => listed(session, row(id)), 'the replied item in "En cours"', 30000);
  });

  it('queues actions while the API is away and applies them when it returns', async () => {
    const { session } = run;
    const done = `e2e-feed-offline-done-${stamp}`;
    const replied = `e2e-feed-offline-reply-${stamp}`;
    await item(done, {});
    await item(replied, { ai_draft_reply: 'Brouillon' });
    await showTab(session, 'new');
    await waitFor(() => listed(session, row(replied)), 'the new items', 30000);
    await pauseService('api');
    try {
      await open(session, done);
      await clickText(session, '.feed-actions button', 'Traité');
      await open(session, replied);
      await clickText(session, '.feed-detail-footer button', 'Répondre');
      await replaceReply(session, 'Réponse écrite hors ligne');
      await clickText(session, '.feed-composer button', 'Envoyer');
      await waitFor(async () => (await waitingCount(session)) === '2 en attente', 'two actions waiting');
      // Failed upload passes meanwhile change nothing on either side.
      await new Promise((resolve) => setTimeout(resolve, 3000));
      assert.equal(await waitingCount(session), '2 en attente');
      assert.equal((await serverRow('actionable_items', done))?.status, 'NEW');
      assert.equal(await listed(session, row(done)), true, 'the item stays until the service has applied the change');
    } finally {
      await resumeService('api');
    }
    await serverStatus(done, 'DONE', 'the queued status once the API is back', 45000);
    await serverStatus(replied, 'WAITING_REPLY', 'the queued reply once the API is back', 45000);
    await waitFor(async () => (await waitingCount(session)) === '', 'the queue to drain', 45000);
    await showTab(session, 'done');
    await waitFor(() => listed(session, row(done)), 'the item in "Traités"', 30000);
  });

  it('opens an e-mail’s clean attachment in the default browser', async () => {
    const { session } = run;
    const documents = await session.executeAsync<{ event_id: string; status: string; name: string }[]>(
      `const done = arguments[arguments.length - 1];
       window.__TAVRIN_AUTOMATION__.api.get('/api/v1/documents').then(done, () => done([]));`,
    );
    const clean = documents.find((d) => d.status === 'CLEAN' && d.event_id);
    assert.ok(clean, 'the demo organisation has a clean attachment');
    const id = `e2e-feed-attachment-${stamp}`;
    await item(id, { source_event_id: clean.event_id });
    await showTab(session, 'all');
    await open(session, id);
    await clickText(session, '.feed-attachment-name', `📎 ${clean.name}`);
    const opened = await waitFor(() => Promise.resolve(run.openedUrls().find((url) => url.includes('/files/'))), 'the download link in the browser');
    assert.ok(opened!.startsWith(`${apiUrl}/files/`), opened);
    assert.match(opened!.slice(apiUrl.length), /^\/files\/[^?]+\?expires=\d+&signature=[0-9a-f]+$/);
  });

  it('draws the actions in their accent and critical colours in both themes', async () => {
    const { session } = run;
    const id = `e2e-feed-colours-${stamp}`;
    await item(id, { ai_draft_reply: 'Bonjour.' });
    await showTab(session, 'all');
    await open(session, id);
    await clickText(session, '.feed-detail-footer button', 'Répondre');
    await waitFor(() => session.find('.feed-composer'), 'the composer');
    // [what, selector, button text, CSS property, colour token]
    const named = [
      ['"Envoyer"', '.feed-composer button', 'Envoyer', 'background-color', '--color-accent'],
      ['"Corbeille" of the pane', '.feed-actions button', 'Corbeille', 'color', '--color-critical'],
      ['"Corbeille" of the row', `${row(id)} .feed-row-trash`, 'Corbeille', 'color', '--color-critical'],
    ] as const;
    for (const theme of ['dark', 'light'] as const) {
      await setTheme(session, theme);
      for (const [what, css, text, property, token] of named) {
        const { shown, wanted } = await shownAndTokenColours(session, css, text, property, token);
        assert.equal(shown, wanted, `${what} in ${token} (${theme})`);
      }
    }
    await clickText(session, '.feed-composer button', 'Annuler');
    for (const theme of ['light', 'dark'] as const) {
      await setTheme(session, theme);
      const { shown, wanted } = await shownAndTokenColours(session, '.feed-detail-footer button', 'Répondre', 'background-color', '--color-accent');
      assert.equal(shown, wanted, `"Répondre" in --color-accent (${theme})`);
    }
  });

  it('"Demain 8h" hides an incident once the service has postponed it', async () => {
    const { session } = run;
    const raised = `e2e-oncall-open-${stamp}`;
    const due = `e2e-oncall-due-${stamp}`;
    const later = `e2e-oncall-later-${stamp}`;
    // The oldest come first: these three are older than every demo incident. The service
    // streams its changes in order, so once the last one is listed the others have arrived.
    await item(later, { category: 'INCIDENT', status: 'DEFERRED', created_at: '2000-01-01T08:00:00.000Z', snoozed_until: iso(hour) });
    await item(due, { category: 'INCIDENT', status: 'DEFERRED', created_at: '2000-01-01T09:00:00.000Z', snoozed_until: iso(-60_000) });
    await item(raised, { category: 'INCIDENT', title: 'Panne d’ascenseur', sender_name: 'Gardien', created_at: '2000-01-01T10:00:00.000Z' });
    await session.execute(`location.hash = '/acme/astreinte';`);
    const oncall = (id: string) => `.oncall-row[data-item="${id}"]`;
    await waitFor(() => listed(session, oncall(raised)), 'the open incident', 30000);
    const byline = await session.execute<string>(`return document.querySelector(arguments[0] + ' .oncall-byline').textContent;`, oncall(raised));
    assert.match(byline, /^Gardien · il y a \d+ j$/);
    assert.equal(await listed(session, oncall(due)), true, 'a postponement that has run out no longer hides');
    assert.equal(await listed(session, oncall(later)), false, 'a running postponement hides');

    // The button fades in under the pointer; a script click stands in for the hover.
    await session.execute(`document.querySelector(arguments[0] + ' .oncall-postpone').click();`, oncall(raised));
    const postponed = await waitFor(async () => (await serverRow('actionable_items', raised))?.snoozed_until, 'the postponement on the service');
    assert.equal(postponed, tomorrowAtEight());
    await waitFor(async () => !(await listed(session, oncall(raised))), 'the incident to leave the list', 30000);
  });
});
