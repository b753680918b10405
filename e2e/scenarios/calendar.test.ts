// The calendar in the real program against the sandbox: the seeded entries of the month in
// their cells and in the day panel, and two quick steps back showing only the last month.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const sophie = 'sophie.bernard@martin-immobilier.test';

interface Listed { id: string; occurred_at: string; payload: { title?: string; start?: string } | null }
interface Cell { day: string; chips: string[]; more: string | null }

const pad = (n: number) => String(n).padStart(2, '0');
// The program runs in this process's time zone: its local days are these.
const dayKey = (d: Date) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const eventsPath = (first: Date) => {
  const bound = (d: Date) => encodeURIComponent(d.toISOString());
  const start = new Date(first.getFullYear(), first.getMonth(), first.getDate() - 7);
  // Up to the later of 7 days after the next month's first and the end of the grid's last day.
  const afterNext = new Date(first.getFullYear(), first.getMonth() + 1, 8);
  const afterGrid = new Date(first.getFullYear(), first.getMonth(), first.getDate() - ((first.getDay() + 6) % 7) + 42);
  const end = afterGrid > afterNext ? afterGrid : afterNext;
  return `/api/v1/events?type=CALENDAR_EVENT_CREATED&start=${bound(start)}&end=${bound(end)}`;
};

/** The service's entries of a month's window by local day, as the view should draw them. */
async function expectedDays(session: Session, first: Date): Promise<Map<string, string[]>> {
  const events = await session.executeAsync<Listed[]>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then(done, (e) => done({ failed: String(e) }));`,
    eventsPath(first),
  );
  assert.ok(Array.isArray(events), JSON.stringify(events));
  const start = (e: Listed) => new Date(e.payload?.start || e.occurred_at);
  const days = new Map<string, string[]>();
  for (const e of [...events].sort((a, b) => start(a).getTime() - start(b).getTime())) {
    const key = dayKey(start(e));
    days.set(key, [...(days.get(key) ?? []), e.payload?.title || 'Sans titre']);
  }
  return days;
}

const shownCells = (session: Session) =>
  session.execute<Cell[]>(`return [...document.querySelectorAll('.calendar-cell')].map((c) => ({
    day: c.dataset.day,
    chips: [...c.querySelectorAll('.calendar-chip-title')].map((t) => t.textContent),
    more: c.querySelector('.calendar-more')?.textContent ?? null,
  }));`);

function assertCells(cells: Cell[], days: Map<string, string[]>): void {
  assert.equal(cells.length, 42);
  for (const cell of cells) {
    const titles = days.get(cell.day) ?? [];
    assert.deepEqual(cell.chips, titles.slice(0, 3), cell.day);
    assert.equal(cell.more, titles.length > 3 ? `+${titles.length - 3}` : null, cell.day);
  }
}

const heading = (session: Session) => session.execute<string>(`return document.querySelector('.calendar-month')?.textContent ?? '';`);

describe('calendar', () => {
  let run: Run;
  const now = new Date();
  const first = new Date(now.getFullYear(), now.getMonth(), 1);

  before(async () => {
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, sophie, demoPassword);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Agenda"]'), 'the calendar module', 30000));
    await waitFor(() => run.session.find('.calendar-cell'), 'the grid');
  });

  after(async () => {
    await clearFaults();
    await run?.stop(true);
  });

  it('draws the seeded entries in their cells and lists the chosen day in the panel', async () => {
    const { session } = run;
    const days = await expectedDays(session, first);
    const crowded = `${dayKey(first).slice(0, 8)}12`;
    assert.ok((days.get(crowded) ?? []).length > 3, 'the 12th is a crowded day');
    await waitFor(async () => ((await shownCells(session)).find((c) => c.day === crowded)?.more ? true : null), 'the entries');
    assertCells(await shownCells(session), days);

    await session.click(await session.find(`[data-day="${crowded}"]`));
    const rows = await session.execute<string[]>(
      `return [...document.querySelectorAll('.calendar-panel-entry-title')].map((t) => t.textContent);`);
    assert.deepEqual(rows, days.get(crowded));
    const times = await session.execute<string[]>(
      `return [...document.querySelectorAll('.calendar-panel-time')].map((t) => t.textContent);`);
    assert.ok(times.every((t) => /^\d{2}:\d{2}$/.test(t)), times.join(' '));
  });

  it('shows only the last month asked when two steps back are taken quickly', async () => {
    const { session } = run;
    // The first step's answer comes late, after the second's.
    await addFault({ service: 'api', path: '/api/v1/events', kind: 'slow', delay_ms: 2500, times: 1 });
    const back = await session.find('button[aria-label="Mois précédent"]');
    await session.click(back);
    await session.click(back);
    const twoBack = new Date(first.getFullYear(), first.getMonth() - 2, 1);
    const days = await expectedDays(session, twoBack);
    const crowded = `${dayKey(twoBack).slice(0, 8)}12`;
    await waitFor(async () => ((await shownCells(session)).find((c) => c.day === crowded)?.more ? true : null), 'the entries');
    // Past the late answer's arrival the grid still holds the last month's entries only.
    await new Promise((resolve) => setTimeout(resolve, 3500));
    const title = await heading(session);
    assert.match(title, new RegExp(String(twoBack.getFullYear())));
    assertCells(await shownCells(session), days);
  });
});
