// The program from the keyboard alone: a dialog opened with Enter takes the focus, keeps
// Tab inside, submits on Enter, closes on Escape and hands the focus back; the
// assistant's delete buttons are reached with Tab; the calendar's days move with the
// arrows and the months with PageUp and PageDown.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, serverContacts } from '../lib/sandbox.ts';
import { SIGN_OUT, signInThroughView } from '../lib/session.ts';
import { KEY, waitFor, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';
const stamp = Date.now();

/** What has the focus: a field by its label, else a cell by its day, else a button by its name. */
const focused = (session: Session) =>
  session.execute<{ name: string; inDialog: boolean }>(`
    const e = document.activeElement;
    if (!e || e === document.body) return { name: '', inDialog: false };
    const label = e.id ? document.querySelector('label[for="' + CSS.escape(e.id) + '"]')?.textContent : null;
    return { name: label ?? e.dataset.day ?? e.getAttribute('aria-label') ?? e.textContent.trim(), inDialog: e.closest('[role=dialog]') !== null };`);
const focusedName = async (session: Session) => (await focused(session)).name;
const dialogOpen = async (session: Session) => (await session.findAll('[role=dialog]')).length > 0;
const openModule = async (session: Session, title: string) =>
  session.click(await waitFor(() => session.find(`.module-button[title="${title}"]`), `the module ${title}`, 30000));
// Puts the focus on a control as Tab would, without a click.
const focusOn = (session: Session, css: string, text?: string) =>
  session.execute(`[...document.querySelectorAll(arguments[0])].find((e) => arguments[1] === null || e.textContent.trim() === arguments[1]).focus();`, css, text ?? null);

describe('keyboard', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    await waitFor(() => run.session.find(SIGN_OUT), 'the working layout', 30000);
  });

  after(async () => {
    await run?.stop(true);
  });

  it('keeps the focus in a dialog opened with Enter, submits on Enter, closes on Escape and gives the focus back', async () => {
    const { session } = run;
    await openModule(session, 'Contacts');
    await waitFor(() => session.find('.contacts-search'), 'the contacts view');
    await focusOn(session, 'button', 'Nouveau');
    await session.pressKeys(KEY.Enter);
    await waitFor(() => dialogOpen(session), 'the dialog');
    assert.equal(await focusedName(session), 'Nom');

    // Tab goes round the seven controls and never leaves the dialog, both ways.
    const order = ['Email', 'Téléphone', 'Société', 'Notes', 'Annuler', 'Nom'];
    const reached: string[] = [];
    for (let n = 0; n < order.length; n++) {
      await session.pressKeys(KEY.Tab);
      const now = await focused(session);
      assert.ok(now.inDialog, `Tab ${n + 1} left the dialog for ${now.name}`);
      reached.push(now.name);
    }
    // "Enregistrer" is disabled while the name is empty: Tab passes it by.
    assert.deepEqual(reached, order);
    await session.pressKeys([KEY.Shift, KEY.Tab]);
    assert.deepEqual(await focused(session), { name: 'Annuler', inDialog: true });

    await session.pressKeys(KEY.Escape);
    await waitFor(async () => !(await dialogOpen(session)), 'the dialog closed by Escape');
    assert.equal(await focusedName(session), 'Nouveau');

    // Typed into from the keyboard and sent with Enter from a one-line field.
    const email = `clavier-${stamp}@exemple.test`;
    await session.pressKeys(KEY.Enter);
    await waitFor(() => dialogOpen(session), 'the dialog again');
    await session.pressKeys(...'Camille Clavier', KEY.Tab, ...email, KEY.Enter);
    await waitFor(async () => !(await dialogOpen(session)), 'the dialog closed by the save', 30000);
    assert.deepEqual((await serverContacts(email)).map((c) => c.display_name), ['Camille Clavier']);
    assert.equal(await focusedName(session), 'Nouveau');
  });

  it('reaches the delete button of a conversation with Tab and deletes with Enter', async () => {
    const { session } = run;
    await openModule(session, 'Assistant');
    await session.click(await waitFor(() => session.find('.chat-new'), 'the conversation list'));
    await waitFor(async () => (await session.findAll('.chat-entry')).length > 0, 'the new conversation');
    const count = (await session.findAll('.chat-entry')).length;
    await focusOn(session, '.chat-entry-title');
    await session.pressKeys(KEY.Tab);
    assert.equal(await focusedName(session), 'Supprimer');
    const opacity = await session.execute<string>(`return getComputedStyle(document.activeElement).opacity;`);
    assert.equal(opacity, '1', 'the focused delete button is in sight');
    await session.pressKeys(KEY.Enter);
    await waitFor(async () => (await session.findAll('.chat-entry')).length === count - 1, 'the conversation deleted');
  });

  it('moves over the calendar grid with the arrows and across months with PageUp and PageDown', async () => {
    const { session } = run;
    await openModule(session, 'Agenda');
    await waitFor(() => session.find('.calendar-cell'), 'the grid');
    const pad = (n: number) => String(n).padStart(2, '0');
    const key = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
    // The program runs in this process's time zone. The 10th is away from every edge of the grid.
    const now = new Date();
    const tenth = new Date(now.getFullYear(), now.getMonth(), 10);
    const heading = () => session.execute<string>(`return document.querySelector('.calendar-month').textContent;`);
    const shownMonth = await heading();

    // One cell only is in the tab order.
    assert.equal((await session.findAll('.calendar-cell[tabindex="0"]')).length, 1);
    await focusOn(session, `[data-day="${key(tenth)}"]`);
    const day = (offset: number) => key(new Date(tenth.getFullYear(), tenth.getMonth(), 10 + offset));
    for (const [press, expected] of [
      [KEY.ArrowRight, day(1)],
      [KEY.ArrowDown, day(8)],
      [KEY.ArrowLeft, day(7)],
      [KEY.ArrowUp, day(0)],
    ] as const) {
      await session.pressKeys(press);
      await waitFor(async () => (await focusedName(session)) === expected, `the focus on ${expected}`);
    }
    assert.equal(await heading(), shownMonth);

    await session.pressKeys(KEY.PageDown);
    const next = key(new Date(tenth.getFullYear(), tenth.getMonth() + 1, 10));
    await waitFor(async () => (await focusedName(session)) === next, `the focus on ${next}`);
    assert.notEqual(await heading(), shownMonth);
    await session.pressKeys(KEY.PageUp);
    await waitFor(async () => (await focusedName(session)) === key(tenth), 'the focus back on the 10th');
    assert.equal(await heading(), shownMonth);
    await session.pressKeys(KEY.Enter);
    // Enter on a cell chooses its day.
    await waitFor(() => session.find('.calendar-cell-selected'), 'the day chosen');
    assert.equal(await session.execute<string>(`return document.querySelector('.calendar-cell-selected').dataset.day;`), key(tenth));
  });
});
