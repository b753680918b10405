// At the window's smallest size (960 × 640) long lots and file names are cut in the
// middle: the part that tells one from another stays in sight, and the cell's tooltip
// holds the whole text.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';

interface CutCell {
  text: string;
  title: string;
  tail: string;
  /** The head is shortened with an ellipsis. */
  headCut: boolean;
  /** The tail is drawn whole, inside its cell. */
  tailWhole: boolean;
}

/** What the cut texts under `css` show: each one's text, tooltip and whether its tail is in sight. */
const cutCells = (session: Session, css: string) =>
  session.execute<CutCell[]>(
    `return [...document.querySelectorAll(arguments[0])].map((cut) => {
       const head = cut.querySelector('.cut-text-head');
       const tail = cut.querySelector('.cut-text-tail');
       const cell = cut.closest('td').getBoundingClientRect();
       const box = tail?.getBoundingClientRect();
       return {
         text: cut.textContent,
         title: cut.title,
         tail: tail?.textContent ?? '',
         headCut: head.scrollWidth > head.clientWidth,
         tailWhole: !!tail && tail.scrollWidth <= tail.clientWidth && box.left >= cell.left && box.right <= cell.right,
       };
     });`,
    css,
  );

/** The cells under `css` cut short whose tooltip does not hold their whole text. */
const cutWithoutTooltip = (session: Session, css: string) =>
  session.execute<string[]>(
    `return [...document.querySelectorAll(arguments[0])]
       .filter((cell) => cell.scrollWidth > cell.clientWidth || [...cell.querySelectorAll('.cut-text-head')].some((h) => h.scrollWidth > h.clientWidth))
       .filter((cell) => ![cell, ...cell.querySelectorAll('[title]')].some((e) => e.title === cell.textContent))
       .map((cell) => cell.textContent);`,
    css,
  );

describe('a window at its smallest size', () => {
  let app: Run;

  before(async () => {
    await clearFaults();
    app = await startApp();
    await signInThroughView(app.session, claire, demoPassword);
    await waitForCounts(app.session, (c) => c.leases > 0, 'leases in the replica', 60000);
    await promisify(execFile)('xdotool', ['search', '--name', '^TAVRIN$', 'windowsize', '%@', '960', '640'], { env: app.env });
    await waitFor(
      async () => (await app.session.execute<number[]>('return [innerWidth, innerHeight];')).join('×') === '960×640',
      'the window at 960 × 640',
    );
  });
  after(async () => {
    await app?.stop(true);
  });

  it('keeps the unit of every lot in sight, the whole reference as tooltip', async () => {
    const { session } = app;
    await session.execute(`location.hash = '/rental/leases';`);
    const cells = (await waitFor(async () => {
      const found = await cutCells(session, '.rental-table td .cut-text');
      return found.length > 0 ? found : null;
    }, 'the leases', 30000))!;
    assert.ok(cells.some((c) => c.headCut), 'the lots are too long for the column at this size');
    for (const cell of cells) {
      assert.match(cell.tail, /^Apt \d+$/, cell.text);
      assert.ok(cell.tailWhole, `"${cell.tail}" in sight in "${cell.text}"`);
      assert.equal(cell.title, cell.text);
    }
    assert.deepEqual(await cutWithoutTooltip(session, '.rental-table td'), []);
  });

  it('keeps the end of every file name in sight, the whole name as tooltip', async () => {
    const { session } = app;
    await session.execute(`location.hash = '/documents';`);
    const cells = (await waitFor(async () => {
      const found = await cutCells(session, '.documents-name .cut-text');
      return found.some((c) => c.text.startsWith('courrier-signe-')) ? found : null;
    }, 'the signed letters among the documents', 30000))!;
    assert.ok(cells.some((c) => c.headCut), 'some names are too long for the column at this size');
    for (const cell of cells.filter((c) => c.tail !== '')) {
      assert.ok(cell.tailWhole, `"${cell.tail}" in sight in "${cell.text}"`);
      assert.equal(cell.title, cell.text);
    }
    assert.deepEqual(await cutWithoutTooltip(session, '.documents-table td'), []);
    const letters = cells.filter((c) => c.text.startsWith('courrier-signe-'));
    assert.ok(letters.every((c) => /^-\d+\.pdf$/.test(c.tail)), JSON.stringify(letters));
  });
});
