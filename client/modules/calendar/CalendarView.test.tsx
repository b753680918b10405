import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn() } };
});

const { api, ApiError } = await import('../../core/api');
const { Icon } = await import('../../core/views');
const { CalendarView } = await import('./CalendarView');
const { eventsPath } = await import('./month');

// Every request waits until the test answers it, in whatever order the test chooses.
interface Pending {
  path: string;
  answer: (body: unknown) => Promise<void>;
  fail: (error: unknown) => Promise<void>;
}
let pending: Pending[] = [];

function take(path: string): Pending {
  const found = pending.find((p) => p.path === path);
  if (!found) throw new Error(`no GET ${path}; asked: ${pending.map((p) => p.path).join(', ')}`);
  pending = pending.filter((p) => p !== found);
  return found;
}

const local = (year: number, month: number, day: number, hour = 0, minute = 0) => new Date(year, month - 1, day, hour, minute);
const pathOf = (year: number, month: number) => eventsPath(local(year, month, 1));
const entry = (id: string, start: Date, title?: string, color?: string) => ({
  id, occurred_at: start.toISOString(), payload: { title, start: start.toISOString(), color },
});

const cell = (key: string) => document.querySelector(`[data-day="${key}"]`) as HTMLButtonElement;
const chips = (key: string) => [...cell(key).querySelectorAll('.calendar-chip-title')].map((c) => c.textContent);
const more = (key: string) => cell(key).querySelector('.calendar-more')?.textContent ?? null;
const panel = () => document.querySelector('.calendar-panel');
const panelRows = () => [...document.querySelectorAll('.calendar-panel-entry')].map((r) => r.textContent);
const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));

beforeAll(async () => {
  // Draw the icons at once.
  render(<><Icon name="chevron-left" /><Icon name="chevron-right" /></>);
  await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
});

beforeEach(() => {
  process.env.TZ = 'Europe/Paris';
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(local(2024, 5, 15, 10));
  pending = [];
  vi.mocked(api.get).mockImplementation(
    (path: string) =>
      new Promise((resolve, reject) => {
        pending.push({ path, answer: (body) => act(async () => resolve(body)), fail: (error) => act(async () => reject(error)) });
      }),
  );
});
afterEach(() => vi.useRealTimers());

describe('calendar view', () => {
  it('draws the month, its entries in their cells and the chosen day', async () => {
    render(<CalendarView />);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Mai 2024');
    expect(document.querySelectorAll('.calendar-cell')).toHaveLength(42);
    expect(cell('2024-04-29').classList).toContain('calendar-cell-outside');
    expect(document.querySelector('.calendar-today')?.closest('[data-day]')?.getAttribute('data-day')).toBe('2024-05-15');

    await take(pathOf(2024, 5)).answer([
      entry('e4', local(2024, 5, 6, 16)),
      entry('e1', local(2024, 5, 6, 9, 30), 'Visite', '#e11d48'),
      entry('e2', local(2024, 5, 6, 11), 'Ramonage'),
      entry('e3', local(2024, 5, 6, 14), 'Remise des clés'),
      entry('e5', local(2024, 5, 6, 18), 'Signature'),
      entry('x', local(2024, 5, 7, 8), 'AG'),
    ]);
    expect(chips('2024-05-06')).toEqual(['Visite', 'Ramonage', 'Remise des clés']);
    expect(more('2024-05-06')).toBe('+2');
    expect([chips('2024-05-07'), more('2024-05-07')]).toEqual([['AG'], null]);

    fireEvent.click(cell('2024-05-06'));
    expect(cell('2024-05-06').classList).toContain('calendar-cell-selected');
    expect(panel()?.querySelector('h2')?.textContent).toBe('Lundi 6 Mai');
    expect(panelRows()).toEqual(['Visite09:30', 'Ramonage11:00', 'Remise des clés14:00', 'Sans titre16:00', 'Signature18:00']);

    fireEvent.click(cell('2024-05-08'));
    expect(panel()?.textContent).toContain('Aucun évènement.');
    click('Fermer');
    expect(panel()).toBeNull();
  });

  it('shows only the last month asked when earlier answers come late', async () => {
    render(<CalendarView />);
    click('Mois précédent');
    click('Mois précédent');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Mars 2024');
    await take(pathOf(2024, 3)).answer([entry('m', local(2024, 3, 12, 9), 'En mars')]);
    await take(pathOf(2024, 4)).answer([entry('a', local(2024, 3, 12, 10), 'En avril')]);
    await take(pathOf(2024, 5)).answer([entry('b', local(2024, 3, 12, 11), 'En mai')]);
    expect(chips('2024-03-12')).toEqual(['En mars']);
  });

  it('keeps the chosen day on "Aujourd’hui", its panel saying the month loads', async () => {
    render(<CalendarView />);
    await take(pathOf(2024, 5)).answer([entry('a', local(2024, 4, 30, 9), 'Fin avril')]);
    fireEvent.click(cell('2024-04-30'));
    expect(panelRows()).toEqual(['Fin avril09:00']);
    click('Mois suivant');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Juin 2024');
    expect(panel()?.textContent).toContain('Chargement…');
    expect(panel()?.textContent).not.toContain('Aucun évènement.');
    click('Aujourd’hui');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Mai 2024');
    await take(pathOf(2024, 5)).answer([entry('a', local(2024, 4, 30, 9), 'Fin avril')]);
    expect(panelRows()).toEqual(['Fin avril09:00']);
  });

  it('puts the error in place of grid and panel until a retry or the month changes', async () => {
    render(<CalendarView />);
    fireEvent.click(cell('2024-05-02'));
    await take(pathOf(2024, 5)).fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Service indisponible');
    expect(document.querySelector('.calendar-cell')).toBeNull();
    expect(panel()).toBeNull();
    click('Réessayer');
    expect(screen.queryByRole('alert')).toBeNull();
    await take(pathOf(2024, 5)).fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Service indisponible');
    click('Mois suivant');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(document.querySelectorAll('.calendar-cell')).toHaveLength(42);
    expect(panel()?.textContent).toContain('Chargement…');
  });
});
