// Accounting in the real program against the sandbox: the journal of a month and the
// twelve-month balance, both computed by the service from the organisation's rents.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';

interface Journal { total: number; entries: { id: string; label: string; method: string; amount: number }[] }
interface Balance { months: { month: string; outstanding: number }[] }

/** The service's answer, asked from the page with the signed-in user's token. */
function fromService<T>(session: Session, path: string): Promise<T> {
  return session.executeAsync<T>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then(done, (e) => done({ failed: String(e) }));`,
    path,
  );
}

const journalPath = (month: string) => `/api/v1/modules/accounting/journal?month=${month}`;
const cents = (value: number) => `${value.toFixed(2)} €`;

const shownJournal = (session: Session) =>
  session.execute<{ month: string; total: string | null; rows: string[][]; empty: boolean; loading: boolean }>(`
    const total = document.querySelector('.accounting-total-amount');
    return {
      month: document.querySelector('.accounting-month').value,
      total: total ? total.textContent : null,
      rows: [...document.querySelectorAll('.accounting-table tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
      empty: document.body.innerText.includes('Aucun encaissement'),
      loading: document.body.innerText.includes('Chargement…'),
    };`);

async function chooseMonth(session: Session, month: string): Promise<void> {
  await session.click(await session.find(`.accounting-month option[value="${month}"]`));
}

describe('accounting', () => {
  let run: Run;
  let choices: string[];

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Comptabilité"]'), 'the accounting module'));
    await waitFor(() => run.session.find('.accounting-month'), 'the journal');
    choices = await run.session.execute<string[]>(`return [...document.querySelectorAll('.accounting-month option')].map((o) => o.value);`);
  });

  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('offers the last twelve months and shows the current one as the service computes it', async () => {
    const { session } = run;
    const now = new Date();
    assert.equal(choices.length, 12);
    assert.equal(choices[0], `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}`);
    const journal = await fromService<Journal>(session, journalPath(choices[0]!));
    const shown = await waitFor(async () => {
      const s = await shownJournal(session);
      return s.total !== null ? s : null;
    }, 'the current month');
    assert.equal(shown!.total, cents(journal.total));
    assert.equal(shown!.rows.length, journal.entries.length);
    shown!.rows.forEach((cells, i) => {
      const entry = journal.entries[i]!;
      assert.equal(cells[0], entry.label);
      assert.equal(cells[3], entry.method === '' ? '—' : entry.method);
      assert.equal(cells[4], cents(entry.amount));
    });
  });

  it('shows only the month chosen last when an earlier answer comes late', async () => {
    const { session } = run;
    const [late, last] = [choices[1]!, choices[2]!];
    const expected = await fromService<Journal>(session, journalPath(last));
    const overtaken = await fromService<Journal>(session, journalPath(late));
    assert.notEqual(expected.total, overtaken.total, 'the two months differ');
    await addFault({ service: 'api', path: '/api/v1/modules/accounting/journal', kind: 'slow', delay_ms: 2500, times: 1 });
    await chooseMonth(session, late);
    await chooseMonth(session, last);
    await waitFor(async () => (await shownJournal(session)).total === cents(expected.total), `the journal of ${last}`);
    await new Promise((resolve) => setTimeout(resolve, 3500));
    const shown = await shownJournal(session);
    assert.equal(shown.month, last);
    assert.equal(shown.total, cents(expected.total));
    assert.equal(shown.rows.length, expected.entries.length);
  });

  it('shows a month without collection as empty, with its zero total', async () => {
    const { session } = run;
    const oldest = choices[11]!;
    assert.equal((await fromService<Journal>(session, journalPath(oldest))).entries.length, 0, 'the demo data has a month without collection');
    await chooseMonth(session, oldest);
    const shown = await waitFor(async () => {
      const s = await shownJournal(session);
      return s.empty ? s : null;
    }, 'the empty month');
    assert.equal(shown!.total, '0.00 €');
    assert.equal(shown!.rows.length, 0);
  });

  it('draws the balance month by month, what is still owed in red', async () => {
    const { session } = run;
    const balance = await fromService<Balance>(session, '/api/v1/modules/accounting/balance');
    await session.click(await session.find('.side-panel-link[href="#/accounting/balance"]'));
    await waitFor(() => session.find('.accounting-table'), 'the balance');
    const rows = await session.execute<{ month: string; owed: string; tone: string }[]>(`
      return [...document.querySelectorAll('.accounting-table tbody tr')].map((row) => ({
        month: row.cells[0].textContent,
        owed: row.cells[3].textContent,
        tone: row.cells[3].className.includes('critical') ? 'critical' : row.cells[3].className.includes('positive') ? 'positive' : '',
      }));`);
    assert.equal(rows.length, 12);
    assert.deepEqual(
      rows,
      balance.months.map((m) => ({ month: m.month, owed: cents(m.outstanding), tone: m.outstanding > 0 ? 'critical' : 'positive' })),
    );
    assert.ok(rows.some((r) => r.tone === 'critical') && rows.some((r) => r.tone === 'positive'), 'both colours appear');
    const colours = await session.execute<string[]>(`
      return [...document.querySelectorAll('.accounting-table tbody td:nth-child(4)')].map((cell) => getComputedStyle(cell).color);`);
    assert.equal(new Set(colours).size, 2);
  });
});
