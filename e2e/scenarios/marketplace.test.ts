// The extensions marketplace in the real program against the sandbox: an administrator
// switches an extension off and on again, each step checked on the service; a user without
// the admin role sees every switch disabled with its tooltip. Screenshots go to build/shots/.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { repo, startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { loginViewShown, signInThroughView, signOutThroughRail } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

// Horizon's administrator and one of its managers. Not thomas: other scenarios need him
// without a database key in the shared keyring.
const marc = 'marc.lefebvre@horizon-syndic.test';
const nadia = 'nadia.benali@horizon-syndic.test';
const shots = join(repo, 'build/shots');

interface Card {
  name: string;
  badge: boolean;
  version: string;
  scopes: string | null;
  state: string;
  button: string;
  disabled: boolean;
  tooltip: string;
}

const cards = (session: Session) =>
  session.execute<Card[]>(`
    return [...document.querySelectorAll('.marketplace-card')].map((card) => {
      const button = card.querySelector('button');
      return {
        name: card.querySelector('.marketplace-name').textContent,
        badge: card.querySelector('.marketplace-badge')?.textContent === 'Officiel',
        version: card.querySelector('.marketplace-version').textContent,
        scopes: card.querySelector('.marketplace-scopes')?.textContent ?? null,
        state: card.querySelector('.marketplace-state').textContent,
        button: button.textContent,
        disabled: button.disabled,
        tooltip: button.title,
      };
    });`);

/** The extension as the service holds it for the signed-in user's organisation. */
const onService = (session: Session, id: string) =>
  session.executeAsync<{ id: string; enabled: boolean }>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get('/api/v1/marketplace/extensions')
       .then((list) => done(list.find((e) => e.id === arguments[0])), (e) => done({ failed: String(e) }));`,
    id,
  );

async function pressSwitch(session: Session, name: string): Promise<void> {
  const buttons = await session.findAll('.marketplace-card button');
  const names = await session.execute<string[]>(`return [...document.querySelectorAll('.marketplace-card .marketplace-name')].map((n) => n.textContent);`);
  await session.click(buttons[names.indexOf(name)]!);
}

async function cardOf(session: Session, name: string, accept: (card: Card) => boolean, what: string): Promise<Card> {
  return (await waitFor(async () => {
    const card = (await cards(session)).find((c) => c.name === name);
    return card && accept(card) ? card : null;
  }, what))!;
}

async function shoot(session: Session, name: string): Promise<void> {
  await waitFor(() => session.execute<boolean>(`return document.querySelectorAll('.icon-pending').length === 0;`), 'the icons');
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, `${name}.png`), await session.screenshot());
}

async function openMarketplace(session: Session, email: string): Promise<Card[]> {
  await waitFor(() => loginViewShown(session), 'the login view');
  await signInThroughView(session, email, demoPassword);
  await session.click(await waitFor(() => session.find('.module-button[title="Extensions"]'), 'the marketplace module'));
  try {
    return (await waitFor(async () => {
      const found = await cards(session);
      return found.length > 0 ? found : null;
    }, 'the catalogue', 60000))!;
  } catch (error) {
    // Where the program was instead: the path and what the main area showed.
    const seen = await session.execute<string>(`return location.hash + ' | ' + (document.querySelector('main')?.textContent ?? document.body.textContent).slice(0, 300);`);
    throw new Error(`${(error as Error).message}; the program showed ${seen}`);
  }
}

describe('extensions marketplace', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('lets an administrator switch an extension off and on again', async () => {
    const { session } = run;
    const shown = await openMarketplace(session, marc);
    // A press on a button lands on the button, not on its icon: an icon's placeholder is
    // swapped for its drawing when it loads, and a press and a release on two nodes make no click.
    const iconsInTheWay = await session.execute<string[]>(`
      return [...document.querySelectorAll('button .icon')].flatMap((icon) => {
        const box = icon.getBoundingClientRect();
        const x = box.x + box.width / 2, y = box.y + box.height / 2;
        // A kept view's buttons, hidden while another view shows, take no press.
        if (box.width === 0 || x >= innerWidth || y >= innerHeight || getComputedStyle(icon).visibility !== 'visible') return [];
        const button = icon.closest('button');
        return document.elementFromPoint(x, y) === button ? [] : [button.title || button.textContent];
      });`);
    assert.deepEqual(iconsInTheWay, []);
    const signature = shown.find((c) => c.name === 'Signature électronique')!;
    assert.deepEqual(signature, {
      name: 'Signature électronique', badge: true, version: 'v2.3.0 · intégration', scopes: 'Accès : documents:lecture, contacts:lecture',
      state: '● Activée', button: 'Désactiver', disabled: false, tooltip: '',
    });
    assert.equal(shown.find((c) => c.name === 'Visites virtuelles 360°')?.scopes, null, 'no access line without scopes');
    assert.equal(shown.find((c) => c.name === 'Astreinte')?.badge, false);

    // The long description stops at its third line.
    const description = await session.execute<{ lines: number; cut: boolean }>(`
      const text = [...document.querySelectorAll('.marketplace-card')].find((c) => c.textContent.includes('Rapprochement bancaire'))
        .querySelector('.marketplace-description');
      return { lines: Math.round(text.clientHeight / parseFloat(getComputedStyle(text).lineHeight)), cut: text.scrollHeight > text.clientHeight };`);
    assert.deepEqual(description, { lines: 3, cut: true });
    await shoot(session, 'marketplace-dark');

    await pressSwitch(session, 'Signature électronique');
    await cardOf(session, 'Signature électronique', (c) => c.state === '○ Inactive' && c.button === 'Activer' && !c.disabled, 'the extension off');
    assert.equal((await onService(session, 'signature-electronique')).enabled, false);

    await pressSwitch(session, 'Signature électronique');
    await cardOf(session, 'Signature électronique', (c) => c.state === '● Activée' && c.button === 'Désactiver' && !c.disabled, 'the extension on again');
    assert.equal((await onService(session, 'signature-electronique')).enabled, true);
    assert.equal((await session.findAll('[role="alert"]')).length, 0);

    await session.click(await session.find('[title="Thème clair"]'));
    await shoot(session, 'marketplace-light');
  });

  it('shows every switch disabled, with its tooltip, to a user without the admin role', async () => {
    const { session } = run;
    await signOutThroughRail(session);
    const shown = await openMarketplace(session, nadia);
    assert.ok(shown.length >= 6);
    for (const card of shown) {
      assert.equal(card.disabled, true, card.name);
      assert.equal(card.tooltip, 'Réservé aux administrateurs', card.name);
    }
    assert.equal(shown.find((c) => c.name === 'Signature électronique')?.state, '● Activée', 'the organisation’s state, as marc left it');
    const opacity = await session.execute<string>(`return getComputedStyle(document.querySelector('.marketplace-card button')).opacity;`);
    assert.equal(opacity, '0.4');
    await shoot(session, 'marketplace-non-admin-light');
  });
});
