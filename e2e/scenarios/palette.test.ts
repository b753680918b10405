// The search palette and the first synchronisation in the real program: Ctrl+K finds a
// lease by its tenant's name typed without accents and opens it in the leases view; the
// status bar tells how far the first synchronisation is, and the feed says that data is
// arriving, until it ends.

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { repo, startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { queryInPage, signInThroughView, signOutThroughRail, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const CONTROL = '\uE009';
const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const ARROW_DOWN = '\uE015';

/** Written apart from the client's folding: decomposed, marks dropped, lower case. */
const plain = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

const paletteOpen = async (session: Session) => (await session.findAll('.palette[role="dialog"]')).length > 0;

/** Records every text the status bar's sync item and the centred views show, from now on. */
const RECORD_TEXTS = `
  window.__seenTexts = [];
  const note = () => {
    for (const text of [document.querySelector('.status-sync')?.textContent, ...[...document.querySelectorAll('.centred-view-text, .centred-view-hint')].map((e) => e.textContent)]) {
      if (text && window.__seenTexts.at(-1) !== text && !window.__seenTexts.includes(text)) window.__seenTexts.push(text);
    }
  };
  new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });`;

describe('search palette and first synchronisation', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await run?.stop(true);
  });

  it('shows the first synchronisation’s progress, says the feed’s data is arriving, and ends on "Connecté"', async () => {
    const { session } = run;
    await waitFor(() => session.find('input[type=email]'), 'the login view');
    await session.execute(RECORD_TEXTS);
    await signInThroughView(session, claire, demoPassword);
    await waitForCounts(session, (c) => c.leases > 0 && c.items > 0, 'the first rows', 60000);
    await waitFor(async () => (await session.execute<string>(`return document.querySelector('.status-sync')?.textContent ?? '';`)) === 'Connecté', '"Connecté"', 60000);
    const seen = await session.execute<string[]>('return window.__seenTexts;');
    const progress = seen.filter((text) => /^Synchronisation… \d{1,3}\u00a0%$/.test(text));
    assert.ok(progress.length > 0, `no progress among ${JSON.stringify(seen)}`);
    assert.ok(seen.includes('Les données arrivent…'), `the feed never said data was arriving: ${JSON.stringify(seen)}`);
    // Once synchronised, the percentage is gone, and a list left empty says so plainly.
    assert.equal(await session.execute<string>(`return document.querySelector('.status-sync').textContent;`), 'Connecté');
    assert.equal(await session.execute<boolean>(`return document.body.innerText.includes('Les données arrivent…');`), false);
  });

  it('finds a lease by its tenant’s name typed without accents and opens it', async () => {
    const { session } = run;
    const leases = (await queryInPage(session, 'SELECT id, tenant_name FROM leases')) as { id: string; tenant_name: string }[];
    const lease = leases.find((row) => /^\p{L}+ \p{L}+$/u.test(row.tenant_name) && plain(row.tenant_name) !== row.tenant_name.toLowerCase());
    assert.ok(lease, 'a tenant whose name has an accent');
    const typed = plain(lease.tenant_name);

    // From the feed, with the focus anywhere: Ctrl+K.
    await session.press('k', [CONTROL]);
    const field = await waitFor(() => session.find('.palette input[role="combobox"]'), 'the palette');
    assert.equal(await session.execute<boolean>('return document.activeElement === arguments[0];', field), true);
    await session.sendKeys(field, typed);
    const hit = `.palette-results[data-query="${typed}"] [data-kind="leases"][data-hit="${lease.id}"]`;
    await waitFor(() => session.find(hit), `the lease of ${lease.tenant_name}`);
    // The match is marked in the name as written, accents and all.
    const marked = await session.execute<string>(`return [...document.querySelector(arguments[0]).querySelectorAll('.palette-hit-title mark')].map((m) => m.textContent).join(' ');`, hit);
    assert.equal(marked, lease.tenant_name);
    mkdirSync(join(repo, 'build/shots'), { recursive: true });
    writeFileSync(join(repo, 'build/shots/palette.png'), await session.screenshot());

    // The arrows move the choice to the lease; Enter opens it.
    for (let n = 0; n < 20 && !(await session.execute<boolean>(`return document.querySelector(arguments[0]).getAttribute('aria-selected') === 'true';`, hit)); n++) {
      await session.press(ARROW_DOWN);
    }
    await session.press(ENTER);
    await waitFor(async () => (await session.execute<string>('return location.hash;')) === '#/rental/leases', 'the leases view');
    assert.equal(await paletteOpen(session), false);
    const row = await waitFor(() => session.find(`tr.rental-row-chosen[data-lease="${lease.id}"]`), 'the lease marked in the list');
    assert.equal(await session.execute<string>('return arguments[0].querySelector(".rental-primary").textContent;', row), lease.tenant_name);
    const inSight = await session.execute<boolean>(`
      const box = document.querySelector('.rental-scroll').getBoundingClientRect();
      const row = arguments[0].getBoundingClientRect();
      return row.top >= box.top && row.bottom <= box.bottom;`, row);
    assert.equal(inSight, true);

    // Opened again from the title bar, the palette offers that search first; Escape closes it.
    await session.click(await session.find('.titlebar-search'));
    await waitFor(() => session.find('.palette [aria-label="Recherches récentes"]'), 'the recent searches');
    assert.equal(await session.execute<string>(`return document.querySelector('.palette [aria-label="Recherches récentes"] .palette-hit-title').textContent;`), typed);
    await session.press(ESCAPE);
    await waitFor(async () => !(await paletteOpen(session)), 'the palette to close');
  });

  it('keeps the search index in step with the replica across a sign-out and a new first sync', async () => {
    const { session } = run;
    const indexed = async () =>
      ((await queryInPage(
        session,
        `SELECT (SELECT count(*) FROM leases) AS leases, (SELECT count(*) FROM palette_leases) AS indexedLeases,
                (SELECT count(*) FROM actionable_items) AS items, (SELECT count(*) FROM palette_items) AS indexedItems`,
      )) as { leases: number; indexedLeases: number; items: number; indexedItems: number }[])[0]!;
    const before = await indexed();
    assert.deepEqual([before.indexedLeases, before.indexedItems], [before.leases, before.items]);

    await signOutThroughRail(session);
    await signInThroughView(session, claire, demoPassword);
    await waitForCounts(session, (c) => c.leases === before.leases && c.items === before.items, 'the same rows again', 60000);
    const after = await indexed();
    assert.deepEqual(after, before);
  });
});
