// The application shell in the real program: start-up record in the host log, the login
// view, the signed-in layout with its bars, the theme in both values and across a
// restart. Screenshots of each screen go to build/shots/ for a person to look at.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { repo, startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { loginViewShown, signInThroughView, signOutThroughRail } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const shots = join(repo, 'build/shots');

async function shoot(session: Session, name: string): Promise<void> {
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, `${name}.png`), await session.screenshot());
}

const theme = (session: Session) => session.execute<string | null>(`return document.documentElement.getAttribute('data-theme');`);

/** Status-bar items by tooltip, with their text. */
const statusItems = (session: Session) =>
  session.execute<Record<string, string>>(`
    return Object.fromEntries([...document.querySelectorAll('.status-bar [title]')].map((e) => [e.title, e.textContent]));`);

// Icons load after the first drawing; a screenshot before they are in would show squares.
const iconsDrawn = (session: Session) =>
  session.execute<boolean>(`return document.querySelectorAll('.icon-pending').length === 0;`);

describe('application shell', () => {
  let run: Run | undefined;
  let home: string;

  before(async () => {
    await clearFaults();
    run = await startApp();
    home = run.home;
  });
  after(async () => {
    await run?.stop(true);
  });

  it('writes the start-up record to the host log and shows the login view in the dark theme', async () => {
    const { session } = run!;
    const log = join(home, '.local/share/com.tavrin.app/logs/TAVRIN.log');
    const line = await waitFor(
      async () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').find((l) => l.includes('TAVRIN started — ')) : undefined),
      'the start-up record',
    );
    assert.match(line!, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[webview(:[^\]]*)?\]\[INFO\] TAVRIN started — Mozilla\/5\.0 /);

    await waitFor(() => loginViewShown(session), 'the login view');
    assert.equal(await theme(session), 'dark');
    for (const title of ['Réduire', 'Agrandir', 'Fermer']) assert.ok(await session.find(`.titlebar [title="${title}"]`), title);
    await shoot(session, 'login-dark');
  });

  it('draws the signed-in layout from the catalog, with the status bar filled', async () => {
    const { session } = run!;
    await signInThroughView(session, claire, demoPassword);
    await waitFor(async () => (await statusItems(session))['Compte connecté'] === claire, 'the status bar');

    assert.match(await session.url(), /#\/feed$/);
    const modules = await session.execute<string[]>(`return [...document.querySelectorAll('.module-bar button')].map((b) => b.title);`);
    assert.equal(modules[0], 'Flux');
    assert.equal(await session.execute(`return document.querySelector('.titlebar-module')?.textContent;`), 'Flux');
    assert.ok(await session.find('.titlebar [title="Basculer le panneau (Ctrl+B)"]'));

    const items = await waitFor(async () => {
      const found = await statusItems(session);
      return found['Connecté au serveur de synchronisation'] && found['Organisation'] && found['Dernière synchronisation réussie'] ? found : undefined;
    }, 'a synchronised status bar with the organisation', 30000);
    assert.ok(items);
    assert.equal(items['Connecté au serveur de synchronisation'], 'Connecté');
    for (const time of [items['Heure locale'], items['Dernière synchronisation réussie']]) assert.match(time!, /^\d{2}:\d{2}:\d{2}$/);
    await waitFor(() => iconsDrawn(session), 'the icons');
    await shoot(session, 'layout-dark');
  });

  it('switches the theme from the rail, and hides the side panel from the title bar', async () => {
    const { session } = run!;
    await session.click(await session.find('[title="Thème clair"]'));
    assert.equal(await theme(session), 'light');
    assert.ok(await session.find('[title="Thème sombre"]'));
    await waitFor(() => iconsDrawn(session), 'the icons');
    await shoot(session, 'layout-light');

    await session.click(await session.find('[title="Basculer le panneau (Ctrl+B)"]'));
    assert.equal((await session.findAll('.side-panel')).length, 0);
    await session.click(await session.find('[title="Basculer le panneau (Ctrl+B)"]'));
    assert.equal((await session.findAll('.side-panel')).length, 1);
  });

  it('keeps the theme across sign-out and restart', async () => {
    await signOutThroughRail(run!.session);
    await waitFor(() => loginViewShown(run!.session), 'the login view after sign-out');
    assert.equal(await theme(run!.session), 'light');

    await run!.stop();
    run = await startApp({ home });
    await waitFor(() => loginViewShown(run!.session), 'the login view after restart');
    assert.equal(await theme(run!.session), 'light');
    await shoot(run!.session, 'login-light');
  });
});
