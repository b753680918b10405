import { describe, expect, it } from 'vitest';
import { dayChips, entriesByDay, readEntries, type CalendarEntry } from './entries';
import { dayTitle, monthTitle, startTime } from './format';
import { calendarModule } from './index';
import { addMonths, dayKey, eventsPath, fetchWindow, gridDays } from './month';

// Days are the users' local ones; Paris has its daylight-saving changes on 31 March and 27 October 2024.
process.env.TZ = 'Europe/Paris';

const local = (year: number, month: number, day: number) => new Date(year, month - 1, day);

describe('fetch window', () => {
  it.each([
    // Winter to summer time inside the window: the end is a local midnight two hours before UTC's.
    ['March 2024', local(2024, 3, 1), '2024-02-22T23:00:00.000Z', '2024-04-07T22:00:00.000Z'],
    // The grid's last cells (up to 11 November) lie beyond the 7 days after the next month's first.
    ['October 2024', local(2024, 10, 15), '2024-09-23T22:00:00.000Z', '2024-11-10T23:00:00.000Z'],
    ['December 2024, across the year end', local(2024, 12, 31), '2024-11-23T23:00:00.000Z', '2025-01-07T23:00:00.000Z'],
    ['January 2025, from the previous year', local(2025, 1, 1), '2024-12-24T23:00:00.000Z', '2025-02-09T23:00:00.000Z'],
    ['February 2024, a leap month', local(2024, 2, 29), '2024-01-24T23:00:00.000Z', '2024-03-10T23:00:00.000Z'],
    ['February 2021, 28 days from a Monday: 14 cells of March', local(2021, 2, 1), '2021-01-24T23:00:00.000Z', '2021-03-14T23:00:00.000Z'],
    ['August 2021, from a Sunday: the 7 days after the next first reach further', local(2021, 8, 1), '2021-07-24T22:00:00.000Z', '2021-09-07T22:00:00.000Z'],
  ])('%s', (_, month, start, end) => {
    const window = fetchWindow(month);
    expect([window.start.toISOString(), window.end.toISOString()]).toEqual([start, end]);
  });

  it('holds every cell of the grid, for every month of ten years', () => {
    const outside: string[] = [];
    for (let month = local(2020, 1, 1); month < local(2030, 1, 1); month = addMonths(month, 1)) {
      const { start, end } = fetchWindow(month);
      for (const day of gridDays(month)) if (day < start || day >= end) outside.push(dayKey(day));
    }
    expect(outside).toEqual([]);
  });

  it('travels as UTC with milliseconds, colons encoded', () => {
    expect(eventsPath(local(2024, 3, 20))).toBe(
      '/api/v1/events?type=CALENDAR_EVENT_CREATED&start=2024-02-22T23%3A00%3A00.000Z&end=2024-04-07T22%3A00%3A00.000Z',
    );
  });

  it('steps back from January to December of the year before', () => {
    expect(dayKey(addMonths(local(2025, 1, 1), -1))).toBe('2024-12-01');
    expect(dayKey(addMonths(local(2024, 12, 1), 1))).toBe('2025-01-01');
  });
});

describe('grid', () => {
  it.each([
    ['a month starting on a Monday starts on its first', local(2024, 4, 10), '2024-04-01', '2024-05-12'],
    ['a month starting on a Sunday starts six days earlier', local(2024, 12, 1), '2024-11-25', '2025-01-05'],
    ['a 28-day February starting on a Monday ends 14 days into March', local(2021, 2, 1), '2021-02-01', '2021-03-14'],
    ['across the spring change', local(2024, 3, 1), '2024-02-26', '2024-04-07'],
    ['across the autumn change', local(2024, 10, 1), '2024-09-30', '2024-11-10'],
    ['across the year end', local(2025, 1, 1), '2024-12-30', '2025-02-09'],
  ])('%s', (_, month, first, last) => {
    const days = gridDays(month);
    expect(days).toHaveLength(42);
    expect([dayKey(days[0]!), dayKey(days[41]!)]).toEqual([first, last]);
    // Every cell is the day after the one before it, at local midnight: none skipped or repeated.
    days.forEach((day, i) => {
      expect([day.getHours(), day.getMinutes()]).toEqual([0, 0]);
      if (i > 0) expect(new Date(day.getFullYear(), day.getMonth(), day.getDate() - 1).getTime()).toBe(days[i - 1]!.getTime());
      expect(day.getDay()).toBe((i + 1) % 7);
    });
  });
});

describe('entries', () => {
  it('reads title, start and colour with their stand-ins', () => {
    const entries = readEntries([
      { id: 'a', occurred_at: '2024-05-06T08:00:00.000Z', payload: { title: 'Visite', start: '2024-05-07T07:30:00.000Z', color: '#e11d48' } },
      { id: 'b', occurred_at: '2024-05-06T09:00:00.000Z', payload: null },
      { id: 'c', occurred_at: '2024-05-06T10:00:00.000Z' },
      { id: 'd', occurred_at: '2024-05-06T11:00:00.000Z', payload: { title: '', start: '', color: '' } },
    ]);
    expect(entries.map((e) => [e.id, e.title, e.start.toISOString(), e.color])).toEqual([
      ['b', 'Sans titre', '2024-05-06T09:00:00.000Z', null],
      ['c', 'Sans titre', '2024-05-06T10:00:00.000Z', null],
      ['d', 'Sans titre', '2024-05-06T11:00:00.000Z', null],
      ['a', 'Visite', '2024-05-07T07:30:00.000Z', '#e11d48'],
    ]);
  });

  it('keeps the service order for equal starts and groups by local day', () => {
    const at = (id: string, start: string) => ({ id, occurred_at: start });
    const entries = readEntries([
      at('late', '2024-05-06T22:30:00.000Z'),
      at('first', '2024-05-06T07:00:00.000Z'),
      at('second', '2024-05-06T07:00:00.000Z'),
      at('third', '2024-05-06T07:00:00.000Z'),
    ]);
    const days = entriesByDay(entries);
    // 22:30 UTC is half past midnight the next day in Paris.
    expect(days.get('2024-05-06')?.map((e) => e.id)).toEqual(['first', 'second', 'third']);
    expect(days.get('2024-05-07')?.map((e) => e.id)).toEqual(['late']);
  });

  it('refuses an answer that is not a list', () => {
    expect(() => readEntries({ events: [] })).toThrow('Réponse inattendue du service');
  });
});

describe('chips', () => {
  const entries = (n: number): CalendarEntry[] =>
    Array.from({ length: n }, (_, i) => ({ id: String(i), title: `E${i}`, start: local(2024, 5, 6), color: null }));
  it.each([
    [0, 0, 0],
    [3, 3, 0],
    [4, 3, 1],
    [5, 3, 2],
  ])('%i entries: %i chips and %i more', (n, shown, more) => {
    const chips = dayChips(entries(n));
    expect([chips.shown.length, chips.more]).toEqual([shown, more]);
  });
});

describe('French texts', () => {
  it('writes months, days and times as the users read them', () => {
    expect(monthTitle(local(2024, 5, 1))).toBe('Mai 2024');
    expect(dayTitle(local(2024, 5, 6))).toBe('Lundi 6 Mai');
    expect(dayTitle(local(2024, 8, 15))).toBe('Jeudi 15 Août');
    expect(startTime(new Date(2024, 4, 6, 9, 30))).toBe('09:30');
    expect(startTime(new Date(2024, 4, 6, 0, 5))).toBe('00:05');
    expect(startTime(new Date(2024, 4, 6, 21, 0))).toBe('21:00');
  });
});

describe('module record', () => {
  it('offers one entry, "Agenda", at /calendar', () => {
    const { id, label, icon, navItems, routes, sidePanel } = calendarModule;
    expect({ id, label, icon, navItems, paths: routes.map((r) => r.path), sidePanel }).toEqual({
      id: 'calendar', label: 'Agenda', icon: 'calendar',
      navItems: [{ icon: 'calendar', label: 'Agenda', route: '/calendar' }],
      paths: ['/calendar'], sidePanel: undefined,
    });
  });
});
