// Rental management in the real program against the sandbox: leases and rents come from
// the replica, receipts from the service, and a rent paid on the service side moves from
// the expected rents to the received ones through synchronisation alone.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, control, demoPassword, putServerRow, serverRow } from '../lib/sandbox.ts';
import { queryInPage, signInThroughView, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const DAY = 86_400_000;

interface LeaseRow { id: string; tenant_name: string; end_date: string | null; status: string | null }

/** The status a lease should show now, worked out apart from the client's code. */
function expectedStatus(lease: LeaseRow, now: number): string {
  if (lease.status === 'TERMINATED') return 'Résilié';
  if (!lease.end_date) return lease.status === null || lease.status === 'ACTIVE' ? 'En cours' : lease.status;
  const end = Date.parse(lease.end_date);
  if (end < now) return 'Échu';
  return end - now <= 60 * DAY ? 'À échéance' : 'En cours';
}

const byDisplayOrder = (a: LeaseRow, b: LeaseRow): number => {
  if ((a.end_date === null) !== (b.end_date === null)) return a.end_date === null ? 1 : -1;
  if (a.end_date !== b.end_date) return (a.end_date ?? '') < (b.end_date ?? '') ? -1 : 1;
  return a.tenant_name < b.tenant_name ? -1 : a.tenant_name > b.tenant_name ? 1 : 0;
};

const routes: Record<string, string> = { Baux: '/rental/leases', Quittances: '/rental/receipts', Paiements: '/rental/payments' };

/** Follows the side panel's entry, as a user would. */
async function openView(session: Session, label: string): Promise<void> {
  const link = await waitFor(() => session.find(`.side-panel-link[href="#${routes[label]}"]`), `the "${label}" entry`);
  assert.equal((await session.execute<string>('return arguments[0].textContent;', link)).trim(), label);
  await session.click(link);
  await waitFor(async () => (await session.execute<string>('return location.hash;')) === `#${routes[label]}`, `the "${label}" view`);
}

const texts = (session: Session, css: string) =>
  session.execute<string[]>(`return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent);`, css);

/** Scrolls the list until the element is drawn; lists draw only the rows in sight. */
async function scrollTo(session: Session, css: string, what: string): Promise<void> {
  await waitFor(
    () =>
      session.execute<boolean>(
        `const box = document.querySelector('.rental-scroll');
         if (document.querySelector(arguments[0])) return true;
         if (!box) return false;
         box.scrollTop = box.scrollTop + box.clientHeight >= box.scrollHeight ? 0 : box.scrollTop + box.clientHeight;
         box.dispatchEvent(new Event('scroll'));
         return false;`,
        css,
      ),
    what,
    30000,
  );
}

const clipboard = async (env: NodeJS.ProcessEnv) =>
  (await promisify(execFile)('xclip', ['-o', '-selection', 'clipboard'], { env, timeout: 5000 })).stdout;

describe('rental management', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, claire, demoPassword);
    await waitForCounts(run.session, (c) => c.leases > 0 && c.payments > 0, 'leases and rents in the replica', 60000);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Gestion locative"]'), 'the rental module'));
  });

  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('lists the leases soonest ending first, open-ended last, each with its status of the moment', async () => {
    const { session } = run;
    await openView(session, 'Baux');
    const leases = (await queryInPage(session, 'SELECT id, tenant_name, end_date, status FROM leases')) as LeaseRow[];
    const now = Date.now();
    const expected = [...leases].sort(byDisplayOrder);
    const attention = expected.filter((l) => ['Échu', 'À échéance'].includes(expectedStatus(l, now))).length;
    assert.ok(attention > 0, 'the demo data has leases that end soon or have ended');
    await waitFor(async () => (await texts(session, '.page-frame-subtitle'))[0] === `${leases.length} baux · ${attention} à échéance`, 'the subtitle');

    const drawn = await session.execute<string[][]>(
      `return [...document.querySelectorAll('tr[data-lease]')].map((row) => [row.dataset.lease, row.cells[0].textContent, row.cells[5].textContent]);`,
    );
    assert.ok(drawn.length >= 10);
    assert.deepEqual(drawn, expected.slice(0, drawn.length).map((l) => [l.id, l.tenant_name, expectedStatus(l, now)]));
    const shown = new Set(drawn.map((row) => row[2]));
    for (const status of ['Échu', 'À échéance', 'Résilié', 'En cours']) assert.ok(shown.has(status), `a lease shows "${status}"`);
  });

  it('has a receipt issued, shows it and copies its text to the clipboard', async () => {
    const { session } = run;
    await openView(session, 'Quittances');
    const first = await waitFor(() => session.find('.rental-receipt'), 'a received rent');
    const [tenant] = await texts(session, '.rental-receipt .rental-primary');
    await session.click(await session.find('.rental-receipt button'));
    const dialog = await waitFor(() => session.find('.rental-dialog'), 'the receipt dialog', 20000);
    assert.ok(dialog && first);
    const [title] = await texts(session, '.rental-dialog-title');
    assert.match(title!, /^Quittance · \S+ \d{4} · [\d\u202f]+\u00a0€$/);
    const [body] = await texts(session, '.rental-dialog-body');
    assert.ok(body!.includes(tenant!), 'the receipt names the renter');

    // A click outside the dialog leaves it open.
    await session.execute(`document.querySelector('.dialog-backdrop').click();`);
    assert.equal((await session.findAll('.rental-dialog')).length, 1);

    await session.click((await waitFor(() => findButton(session, 'Copier'), '"Copier"'))!);
    await waitFor(async () => (await findButton(session, 'Copié')) !== null, '"Copié"');
    // WebKit writes no-break spaces to the clipboard as plain spaces.
    const plain = (text: string) => text.replace(/[\u00a0\u202f]/g, ' ');
    assert.equal(plain(await clipboard(run.env)), plain(body!));
    await waitFor(async () => (await findButton(session, 'Copier')) !== null, '"Copier" again', 5000);
    await session.click((await findButton(session, 'Fermer'))!);
    assert.equal((await session.findAll('.rental-dialog')).length, 0);
  });

  it('shows a failed generation on its own card only', async () => {
    const { session } = run;
    const cards = await session.execute<{ rent: string; lease: string }[]>(
      `return [...document.querySelectorAll('.rental-receipt')].slice(0, 2).map((c) => ({ rent: c.dataset.rent }));`,
    );
    assert.equal(cards.length, 2);
    const rents = await Promise.all(cards.map((c) => serverRow('rent_payments', c.rent)));
    await control('POST', '/faults', {
      service: 'api', method: 'POST', status: 500, times: 1,
      path: `/api/v1/modules/rental/leases/${encodeURIComponent(String(rents[0]!.lease_id))}/quittance`,
    });
    const button = (rent: string) => session.find(`.rental-receipt[data-rent="${rent}"] button`);
    await session.click(await button(cards[0]!.rent));
    await session.click(await button(cards[1]!.rent));
    await waitFor(() => session.find('.rental-dialog'), 'the second receipt', 20000);
    await waitFor(async () => (await session.findAll(`.rental-receipt[data-rent="${cards[0]!.rent}"] .rental-error`)).length > 0, 'the error');
    assert.deepEqual(await texts(session, `.rental-receipt[data-rent="${cards[0]!.rent}"] .rental-error`), ['panne simulée (500)']);
    assert.equal((await session.findAll(`.rental-receipt[data-rent="${cards[1]!.rent}"] .rental-error`)).length, 0);
    await session.click((await findButton(session, 'Fermer'))!);
  });

  it('moves a rent paid on the service from "Paiements" to "Quittances" without a reload', async () => {
    const { session } = run;
    await openView(session, 'Paiements');
    await waitFor(() => session.find('.rental-expected'), 'an expected rent');
    const [id] = await session.execute<string[]>(`return [document.querySelector('.rental-expected').dataset.rent];`);
    const [before] = await texts(session, '.page-frame-subtitle');
    await session.execute('window.__sameDocument = true;');

    const rent = await serverRow('rent_payments', id!);
    await putServerRow('rent_payments', { ...rent, paid_at: new Date().toISOString(), method: 'VIREMENT', updated_at: new Date().toISOString() });

    await waitFor(async () => (await session.findAll(`.rental-expected[data-rent="${id}"]`)).length === 0, 'the rent leaving "Paiements"', 30000);
    const [afterwards] = await texts(session, '.page-frame-subtitle');
    assert.notEqual(afterwards, before);
    await openView(session, 'Quittances');
    await scrollTo(session, `.rental-receipt[data-rent="${id}"]`, 'the rent in "Quittances"');
    assert.equal(await session.execute('return window.__sameDocument === true;'), true, 'the page was not reloaded');
  });
});

async function findButton(session: Session, label: string) {
  for (const element of await session.findAll('.rental-dialog button')) {
    if ((await session.execute<string>('return arguments[0].textContent;', element)).trim() === label) return element;
  }
  return null;
}
