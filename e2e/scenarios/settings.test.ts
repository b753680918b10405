// The configuration view in the real program against the sandbox: the tenant and its usage as
// the service gives them, the theme chosen there (and from the right rail while it is open)
// kept across a restart, and signing out from it: the login view, no stored session, and a
// replica left empty. Screenshots go to build/shots/.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { repo, startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, pauseService, resumeService } from '../lib/sandbox.ts';
import { loginViewShown, signInThroughView, storedSecret, storedSession, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const shots = join(repo, 'build/shots');
const SIGN_OUT_TEXT = 'Se déconnecter — efface les données locales';

interface Shown {
  headings: string[];
  themes: string[];
  tenant: [string, string][];
  quotas: { label: string; figures: string; width: string; colour: string }[];
}

const shown = (session: Session) =>
  session.execute<Shown>(`
    const active = (b) => b.getAttribute('aria-pressed') === 'true' ? ' (actif)' : '';
    return {
      headings: [...document.querySelectorAll('.settings-heading')].map((h) => h.textContent),
      themes: [...document.querySelectorAll('.settings-theme')].map((b) => b.textContent + active(b)),
      tenant: [...document.querySelectorAll('.settings-row')].map((r) => [r.querySelector('dt').textContent, r.querySelector('dd').textContent]),
      quotas: [...document.querySelectorAll('.settings-quota')].map((q) => {
        const fill = q.querySelector('.settings-quota-fill');
        return {
          label: q.querySelector('.settings-quota-label').textContent,
          figures: q.querySelector('.settings-quota-figures').textContent,
          width: fill.style.width,
          colour: getComputedStyle(fill).backgroundColor,
        };
      }),
    };`);

const theme = (session: Session) => session.execute<string | null>(`return document.documentElement.getAttribute('data-theme');`);

/** The tenant's answers, asked from the page with the signed-in user's token. */
const fromService = (session: Session, path: string) =>
  session.executeAsync<Record<string, unknown>>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then(done, (e) => done({ failed: String(e) }));`,
    path,
  );

async function clickButton(session: Session, text: string): Promise<void> {
  const button = await waitFor(async () => {
    for (const b of await session.findAll('button')) {
      if ((await session.execute<string>('return arguments[0].textContent;', b)) === text) return b;
    }
    return null;
  }, `the button "${text}"`);
  await session.click(button!);
}

async function openSettings(session: Session): Promise<Shown> {
  await session.click(await waitFor(() => session.find('.module-button[title="Configuration"]'), 'the configuration module'));
  return (await waitFor(async () => {
    const s = await shown(session);
    return s.headings.includes('Utilisation') ? s : null;
  }, 'the tenant and its usage'))!;
}

async function shoot(session: Session, name: string): Promise<void> {
  await waitFor(() => session.execute<boolean>(`return document.querySelectorAll('.icon-pending').length === 0;`), 'the icons');
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, `${name}.png`), await session.screenshot());
}

describe('configuration', () => {
  let run: Run | undefined;
  let home: string;

  before(async () => {
    await clearFaults();
    run = await startApp();
    home = run.home;
  });
  after(async () => {
    await resumeService('sync').catch(() => undefined);
    await run?.stop(true);
  });

  it('shows the tenant and its usage as the service gives them', async () => {
    const { session } = run!;
    await waitFor(() => loginViewShown(session), 'the login view');
    await signInThroughView(session, claire, demoPassword);
    const s = await openSettings(session);
    const config = await fromService(session, '/api/v1/tenant/config');
    const usage = (await fromService(session, '/api/v1/tenant/usage')) as Record<string, { used: number; max: number }>;

    assert.deepEqual(s.headings, ['Apparence', 'Notifications', 'Tenant', 'Utilisation', 'Session']);
    assert.deepEqual(s.themes, ['Sombre (actif)', 'Clair']);
    assert.deepEqual(s.tenant, [
      ['Nom', config.name], ['Offre', config.plan], ['Contact', config.email], ['Téléphone', config.phone], ['Fuseau', config.timezone],
    ]);
    assert.deepEqual(s.quotas.map((q) => [q.label, q.figures]), [
      ['Utilisateurs', `${usage.users!.used} / ${usage.users!.max}`],
      ['Immeubles', `${usage.buildings!.used} / ${usage.buildings!.max}`],
      ['Stockage (Go)', `${usage.storage_gb!.used} / ${usage.storage_gb!.max}`],
    ]);
    // Martin's three active accounts of ten: an accent bar at 30 %.
    assert.deepEqual(s.quotas[0], { label: 'Utilisateurs', figures: '3 / 10', width: '30%', colour: 'rgb(184, 115, 51)' });
    await shoot(session, 'settings-dark');
  });

  it('applies the theme chosen at once, and follows the right rail while open', async () => {
    const { session } = run!;
    await clickButton(session, 'Clair');
    assert.equal(await theme(session), 'light');
    assert.equal(await session.execute(`return localStorage.getItem('tavrin.theme');`), 'light');
    assert.ok(await session.find('[title="Thème sombre"]'), 'the rail shows the theme in effect');
    assert.deepEqual((await shown(session)).themes, ['Sombre', 'Clair (actif)']);
    const background = await session.execute<string>(`return getComputedStyle(document.querySelector('.settings-section')).backgroundColor;`);
    assert.equal(background, 'rgb(255, 255, 255)', 'a section on the light palette’s bg2');

    await session.click(await session.find('[title="Thème sombre"]'));
    await waitFor(async () => (await shown(session)).themes[0] === 'Sombre (actif)', 'the view following the rail');
    await clickButton(session, 'Clair');
    await waitFor(async () => (await theme(session)) === 'light', 'the light theme again');
    await shoot(session, 'settings-light');
  });

  it('keeps the light theme across a restart', async () => {
    await run!.stop();
    run = await startApp({ home });
    const { session } = run;
    assert.equal(await theme(session), 'light');
    const s = await openSettings(session);
    assert.deepEqual(s.themes, ['Sombre', 'Clair (actif)']);
    assert.equal(await theme(session), 'light');
  });

  it('signs out from the view: the login view, nothing stored, and an empty replica', async () => {
    const { session, env } = run!;
    const before = await waitForCounts(session, (c) => c.items > 0 && c.leases > 0, 'the synced rows');
    const user = JSON.parse((await storedSession(session))!) as { userId: string };

    await clickButton(session, SIGN_OUT_TEXT);
    await waitFor(() => loginViewShown(session), 'the login view');
    assert.equal(await storedSession(session), null);
    assert.equal(await storedSecret(env, 'tavrin.session-token'), null);
    assert.ok(await storedSecret(env, user.userId), 'the database key stays');
    assert.equal(await theme(session), 'light');

    // With the sync service down, signing in again opens the same replica with the same key:
    // whatever it holds is what the sign-out left.
    await pauseService('sync');
    try {
      await signInThroughView(session, claire, demoPassword);
      const after = await waitForCounts(session, () => true, 'the replica open again');
      assert.deepEqual(after, { items: 0, leases: 0, payments: 0, events: 0, queue: 0 }, `before: ${JSON.stringify(before)}`);
    } finally {
      await resumeService('sync');
    }
  });
});
