// Desktop notifications in the real program: with the window in the background, a new
// urgent item or incident pushed by the service reaches the desktop's notification service
// on the session bus (a stand-in here), with its title and one line, never the message;
// nothing for the rows of the first sync, for a window in front or with the switch off;
// a click brings the window forward on the item.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { openOtherWindow, startNotificationService, type NotificationService, type OtherWindow } from '../lib/notifications.ts';
import { clearFaults, demoPassword, pauseService, putServerRow, resumeService } from '../lib/sandbox.ts';
import { loginViewShown, queryInPage, SIGN_OUT, signInThroughView, signOutThroughRail, storedSession } from '../lib/session.ts';
import { waitFor, type ElementRef, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';
const stamp = Date.now();
const SWITCH = '[role="switch"][aria-labelledby="settings-notifications-label"]';

const windowFocused = async (session: Session) => (await session.invoke('plugin:window|is_focused')).value;
const checked = (session: Session, element: ElementRef) => session.execute<string>(`return arguments[0].getAttribute('aria-checked');`, element);

const go = (session: Session, path: string) => session.execute(`location.hash = arguments[0];`, path);

/** Waits until the item is in the replica, then a little longer than a notification takes. */
async function arrivedQuietly(session: Session, service: NotificationService, id: string, title: string): Promise<void> {
  await waitFor(async () => (await queryInPage(session, `SELECT id FROM actionable_items WHERE id = '${id}'`)).length === 1, `${id} in the replica`, 30000);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.equal(service.shown.find((n) => n.summary === title), undefined, `no notification for ${id}`);
}

describe('desktop notifications', () => {
  let run: Run;
  let service: NotificationService;
  let other: OtherWindow;
  let tenant: string;

  const item = (id: string, fields: Record<string, unknown>) =>
    putServerRow('actionable_items', {
      id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '1', title: `Titre ${id}`,
      sender_name: 'Léa Fontaine', created_at: new Date().toISOString(), updated_at: new Date().toISOString(), ...fields,
    });

  before(async () => {
    await clearFaults();
    service = await startNotificationService();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    tenant = (JSON.parse((await waitFor(() => storedSession(run.session), 'the stored session'))!) as { tenantId: string }).tenantId;
    await waitFor(() => run.session.find('.feed-row'), 'the feed rows', 30000);
    other = await openOtherWindow(run.env);
  });
  after(async () => {
    other?.close();
    service?.stop();
    await run?.stop(true);
  });

  it('tells of a new urgent item and a new incident in the background, and a click opens the item', async () => {
    const { session } = run;
    const seeded = await queryInPage(session, "SELECT id FROM actionable_items WHERE CAST(priority AS INTEGER) = 1 AND status NOT IN ('DONE', 'AUTO_CLOSED', 'ARCHIVED')");
    assert.ok(seeded.length > 0, 'the first sync brought urgent items');
    await go(session, '/settings');
    await waitFor(() => session.find(SWITCH), 'the configuration view');
    await other.focus();
    assert.equal(await windowFocused(session), false);

    const quiet = `e2e-notify-quiet-${stamp}`;
    const urgent = `e2e-notify-urgent-${stamp}`;
    const incident = `e2e-notify-incident-${stamp}`;
    await item(quiet, { priority: '3' });
    await item(urgent, {
      ai_summary: 'Fuite importante au 3e étage\nCode de la porte : 4521B',
      raw_body: 'Bonjour, mon mot de passe du portail est s3cret-Portail',
    });
    const shown = await service.waitForTitle(`Titre ${urgent}`);
    assert.equal(shown.app, 'TAVRIN');
    assert.equal(shown.body, 'Email — Fuite importante au 3e étage');
    assert.ok(shown.actions.includes('default'));
    await item(incident, { category: 'INCIDENT', priority: '3', ai_summary: 'Ascenseur bloqué' });
    assert.equal((await service.waitForTitle(`Titre ${incident}`)).body, 'Incident — Ascenseur bloqué');

    const titles = service.shown.map((n) => n.summary);
    assert.deepEqual(titles, [`Titre ${urgent}`, `Titre ${incident}`], 'only the new urgent rows, none of the first sync');
    for (const n of service.shown) assert.ok(!`${n.summary} ${n.body}`.match(/4521B|s3cret/), 'no secret in a notification');

    service.click(shown.id);
    await waitFor(async () => (await session.execute<string>('return location.hash;')) === '#/feed', 'the feed');
    await waitFor(() => session.find(`.feed-detail[data-item="${urgent}"]`), 'the clicked item in the detail pane');
    await waitFor(async () => (await windowFocused(session)) === true, 'the window brought forward');
  });

  it('stays quiet while the window is in front, and for a user who turned the switch off', async () => {
    const { session } = run;
    assert.equal(await windowFocused(session), true);
    const inFront = `e2e-notify-front-${stamp}`;
    await item(inFront, {});
    await arrivedQuietly(session, service, inFront, `Titre ${inFront}`);

    await go(session, '/settings');
    const toggle = await waitFor(() => session.find(SWITCH), 'the switch');
    assert.equal(await checked(session, toggle!), 'true', 'on by default');
    await session.click(toggle!);
    await waitFor(async () => (await checked(session, toggle!)) === 'false', 'the switch off');
    await other.focus();
    const off = `e2e-notify-off-${stamp}`;
    await item(off, {});
    await arrivedQuietly(session, service, off, `Titre ${off}`);

    await session.click(toggle!);
    await waitFor(async () => (await checked(session, toggle!)) === 'true', 'the switch on again');
    await other.focus();
    const on = `e2e-notify-on-${stamp}`;
    await item(on, {});
    await service.waitForTitle(`Titre ${on}`);
  });

  // A sync batch of many urgent rows showed every one, and so did the command in a loop
  // (2 000 in 221 ms).
  it('tells a large batch in a few notifications with a summary, and shows at most 12 a minute', async () => {
    const { session } = run;
    await other.focus();
    const from = service.shown.length;
    const batch = Array.from({ length: 30 }, (_, n) => `e2e-notify-batch-${stamp}-${n}`);
    // Written while the sync service is away, so that they come back in one sync.
    await pauseService('sync');
    try {
      await Promise.all(batch.map((id) => item(id, {})));
    } finally {
      await resumeService('sync');
    }
    await waitFor(async () => (await queryInPage(session, `SELECT id FROM actionable_items WHERE id LIKE 'e2e-notify-batch-${stamp}-%'`)).length === batch.length, 'the batch in the replica', 30000);
    await waitFor(async () => service.shown.slice(from).some((n) => / autres signaux urgents$/.test(n.summary)), 'the summary', 10000);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const told = service.shown.slice(from);
    assert.ok(told.length <= 6, `the batch told in ${told.length} notifications: ${told.map((n) => n.summary).join(' | ')}`);
    assert.equal(told.find((n) => / autres signaux urgents$/.test(n.summary))?.body, 'Ouvrez le flux pour les voir.');

    const answers = await session.executeAsync<{ ok: boolean; error?: unknown }[]>(
      `const done = arguments[arguments.length - 1];
       const notify = (_, n) => window.__TAVRIN__.invoke('plugin:notification|notify', { title: 'Boucle ' + n, body: '', target: 'feed:loop-' + n })
         .then(() => ({ ok: true }), (error) => ({ ok: false, error }));
       Promise.all(Array.from({ length: 2000 }, notify)).then(done);`,
    );
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const shownInTheMinute = service.shown.length - from;
    assert.ok(shownInTheMinute <= 12, `${shownInTheMinute} notifications shown within a minute`);
    const refused = answers.filter((a) => a.error === 'Trop de notifications en une minute : celle-ci n’est pas affichée.').length;
    assert.equal(refused, 2000 - answers.filter((a) => a.ok).length, 'every call not shown was refused with the French text');
    assert.ok(refused >= 2000 - 12);
  });

  // The next session's watch counted its targets from 1 again: the first notification of the
  // user who left opened the new session's first notified row.
  it('a notification clicked after its user signed out opens nothing', async () => {
    const { session } = run;
    const leftBehind = service.shown.find((n) => n.summary === `Titre e2e-notify-urgent-${stamp}`)!;
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view');
    await signInThroughView(session, sophie, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    // Past the minute of the notifications above, so that the host shows the next one.
    await new Promise((resolve) => setTimeout(resolve, 60000));
    await go(session, '/settings');
    await waitFor(() => session.find(SWITCH), 'the configuration view');
    await other.focus();
    const next = `e2e-notify-next-${stamp}`;
    await item(next, {});
    const fresh = await service.waitForTitle(`Titre ${next}`);

    service.click(leftBehind.id);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.equal(await session.execute<string>('return location.hash;'), '#/settings', 'the old notification led nowhere');
    service.click(fresh.id);
    await waitFor(() => session.find(`.feed-detail[data-item="${next}"]`), 'the new notification’s item');
  });
});
