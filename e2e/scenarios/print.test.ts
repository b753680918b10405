// Printing in the real program: "Imprimer" on the receipt dialog and on the journal goes
// through the web view's print to the host, which lays an A4 page. This build prints to a
// PDF file instead of showing the dialog; the PDF's text shows what the page printed.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const run = promisify(execFile);
const claire = 'claire.martin@martin-immobilier.test';
const folder = mkdtempSync(join(tmpdir(), 'tavrin-print-'));
const printed = join(folder, 'printed.pdf');

const texts = (session: Session, css: string) =>
  session.execute<string[]>(`return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent);`, css);

async function pressButton(session: Session, scope: string, label: string): Promise<void> {
  const button = await waitFor(async () => {
    for (const b of await session.findAll(`${scope} button`)) if ((await session.text(b)).trim() === label) return b;
    return null;
  }, `"${label}"`);
  await session.click(button!);
}

/** Presses "Imprimer" and reads the PDF once written: its text and its pages. */
async function print(session: Session, scope: string): Promise<{ text: string; pages: number; size: string }> {
  rmSync(printed, { force: true });
  await pressButton(session, scope, 'Imprimer');
  let size = -1;
  await waitFor(async () => {
    if (!existsSync(printed)) return false;
    const now = statSync(printed).size;
    const settled = now > 0 && now === size;
    size = now;
    return settled && (await run('pdfinfo', [printed]).then(() => true, () => false));
  }, "the printed PDF", 30000);
  const info = (await run('pdfinfo', [printed])).stdout;
  const text = (await run('pdftotext', ['-layout', printed, '-'])).stdout;
  return { text, pages: Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]), size: /^Page size:\s+(.*)$/m.exec(info)?.[1] ?? '' };
}

const flat = (text: string) => text.replace(/[\s\u00a0\u202f]+/g, ' ').trim();

interface JournalEntry { label: string; reference: string; amount: number }

/** The service's journal of a month, as the page's API facade reads it. */
const journalOf = (session: Session, month: string) =>
  session.executeAsync<{ entries: JournalEntry[] }>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get('/api/v1/modules/accounting/journal?month=' + arguments[0]).then(done, () => done({ entries: [] }));`,
    month,
  );

describe('printing', () => {
  let app: Run;

  before(async () => {
    await clearFaults();
    app = await startApp({ env: { TAVRIN_E2E_PRINT_TO: printed } });
    await signInThroughView(app.session, claire, demoPassword);
    await waitForCounts(app.session, (c) => c.payments > 0, 'rents in the replica', 60000);
  });
  after(async () => {
    await app?.stop(true);
    rmSync(folder, { recursive: true, force: true });
  });

  it('prints the receipt alone on one A4 page', async () => {
    const { session } = app;
    await session.execute(`location.hash = '/rental/receipts';`);
    await session.click(await waitFor(() => session.find('.rental-receipt button'), 'a received rent', 30000));
    await waitFor(() => session.find('.rental-dialog'), 'the receipt dialog', 20000);
    const [body] = await texts(session, '.rental-dialog-body');
    const [title] = await texts(session, '.rental-dialog-title');
    const period = title!.split(' · ')[1]!;

    const page = await print(session, '.rental-dialog');
    assert.equal(page.pages, 1);
    assert.match(page.size, /\(A4\)/);
    const text = flat(page.text);
    assert.ok(text.startsWith(`Quittance de loyer ${flat(period)}`), text.slice(0, 80));
    assert.equal(text.match(/quittance de loyer/gi)?.length, 1, `one title: ${text.slice(0, 120)}`);
    const [ownTitle, ...lines] = body!.split('\n').filter((l) => l.trim() !== '');
    assert.equal(ownTitle, 'QUITTANCE DE LOYER', 'the service’s text has a title of its own');
    for (const line of lines) assert.ok(text.includes(flat(line)), `the printed receipt has "${line}"`);
    for (const screen of ['Une quittance ne s’émet', 'Générer la quittance', 'Imprimer', 'Copier', 'Fermer', 'Gestion locative'])
      assert.ok(!text.includes(screen), `nothing of the window is printed ("${screen}")`);
    await pressButton(session, '.rental-dialog', 'Fermer');
  });

  it('prints the whole journal of the month, each entry on one line', async () => {
    const { session } = app;
    await session.execute(`location.hash = '/accounting/journal';`);
    await waitFor(() => session.find('.accounting-total-amount'), 'the journal', 20000);
    // The latest month with entries of four-figure amounts, chosen as a user would.
    const months = await session.execute<string[]>(`return [...document.querySelectorAll('.accounting-month option')].map((o) => o.value);`);
    let chosen: { month: string; entries: JournalEntry[] } | undefined;
    for (const month of months) {
      const { entries } = await journalOf(session, month);
      if (entries.some((e) => e.amount >= 1000)) {
        chosen = { month, entries };
        break;
      }
    }
    assert.ok(chosen, 'a month of the demo data has rents of 1000 € or more');
    await session.click(await session.find(`.accounting-month option[value="${chosen.month}"]`));
    await waitFor(async () => (await session.findAll('.accounting-journal tbody tr')).length > 0, 'the month’s entries', 20000);
    const [total] = await texts(session, '.accounting-total-amount');
    const page = await print(session, '.accounting-toolbar');
    const text = flat(page.text);
    assert.match(page.size, /\(A4\)/);
    assert.ok(text.startsWith(`Journal des encaissements ${chosen.month} · Total encaissé : ${flat(total!)}`), text.slice(0, 120));
    assert.ok(!text.includes('Loyers encaissés du mois.'), 'the page frame is not printed');
    // pdftotext keeps each printed line a line: an entry whose lot or amount wrapped is split over two.
    const printedLines = page.text.split('\n').map(flat);
    for (const entry of chosen.entries) {
      const amount = `${entry.amount.toFixed(2)} €`;
      assert.ok(
        printedLines.some((line) => line.includes(flat(entry.reference)) && line.endsWith(amount)),
        `"${entry.reference}" and "${amount}" on one line:\n${printedLines.filter((l) => l.includes(entry.label.split(' ')[0]!)).join('\n')}`,
      );
    }
  });

  // Each call opened one more modal dialog (400 calls, 400 dialogs): one job at a time.
  it('refuses a print asked while one is open, in French, and prints again once it is over', async () => {
    const { session } = app;
    rmSync(printed, { force: true });
    await pressButton(session, '.accounting-toolbar', 'Imprimer');
    // Made after the script has returned: WebDriver's script fails when a print starts
    // inside it.
    await session.execute(`window.__printAnswers = [];
      setTimeout(() => {
        for (let n = 0; n < 400; n++)
          window.__TAVRIN__.invoke('plugin:webview|print', {}).then(
            () => window.__printAnswers.push({ ok: true }),
            (error) => window.__printAnswers.push({ ok: false, error }));
      }, 0);`);
    const answers = await waitFor(async () => {
      const heard = await session.execute<{ ok: boolean; error?: unknown }[]>('return window.__printAnswers;');
      return heard.length === 400 ? heard : null;
    }, 'an answer to every print', 30000);
    const refusal = 'Une impression est déjà en cours : terminez-la ou annulez-la avant d’en lancer une autre.';
    assert.equal(answers!.filter((a) => !a.ok && a.error === refusal).length, 400, 'every call refused while the job was open');
    await waitFor(async () => existsSync(printed) && (await run('pdfinfo', [printed]).then(() => true, () => false)), 'the open job’s PDF', 30000);
    // And the next one, asked once that job is over, prints.
    const again = await print(session, '.accounting-toolbar');
    assert.match(again.size, /\(A4\)/);
  });
});
