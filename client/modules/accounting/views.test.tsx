import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn() } };
});

const { api, ApiError } = await import('../../core/api');
const { JournalView } = await import('./JournalView');
const { BalanceView } = await import('./BalanceView');

// Every GET waits until the test answers it, in whatever order the test chooses.
interface Pending {
  path: string;
  answer: (body: unknown) => Promise<void>;
  fail: (error: unknown) => Promise<void>;
}
let pending: Pending[] = [];

function request(path: string): Pending {
  const found = pending.find((p) => p.path === path);
  if (!found) throw new Error(`no request for ${path}; asked: ${pending.map((p) => p.path).join(', ')}`);
  return found;
}
const journalPath = (month: string) => `/api/v1/modules/accounting/journal?month=${month}`;
const chooseMonth = (month: string) => fireEvent.change(screen.getByLabelText('Mois'), { target: { value: month } });
const cells = () => [...document.querySelectorAll('tbody tr')].map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent));
const total = () => document.querySelector('.accounting-total')?.textContent ?? null;

const entry = (id: string, fields: Record<string, unknown> = {}) => ({
  id, label: `Locataire ${id}`, reference: `Lot ${id}`, paid_at: '2025-06-03', method: 'Virement', amount: 700, ...fields,
});

beforeEach(() => {
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.get).mockImplementation(
    (path: string) =>
      new Promise((resolve, reject) => {
        pending.push({
          path,
          answer: (body) => act(async () => resolve(body)),
          fail: (error) => act(async () => reject(error)),
        });
      }),
  );
  process.env.TZ = 'Europe/Paris';
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2025-06-15T10:00:00Z'));
});
afterEach(() => vi.useRealTimers());

describe('journal view', () => {
  it('opens on the current month among twelve, loading until the journal comes', async () => {
    render(<JournalView />);
    const select = screen.getByLabelText('Mois') as HTMLSelectElement;
    expect(select.value).toBe('2025-06');
    expect([...select.options].map((o) => o.value)).toHaveLength(12);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    expect(total()).toBeNull();

    await request(journalPath('2025-06')).answer({ month: '2025-06', total: 1450.5, entries: [entry('a'), entry('b', { method: '', amount: 750.5 })] });
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(total()).toBe('Total encaissé : 1450.50 €');
    expect([...document.querySelectorAll('thead th')].map((th) => th.textContent)).toEqual(['Locataire', 'Lot', 'Encaissé le', 'Moyen', 'Montant']);
    expect(cells()).toEqual([
      ['Locataire a', 'Lot a', '03/06/2025', 'Virement', '700.00 €'],
      ['Locataire b', 'Lot b', '03/06/2025', '—', '750.50 €'],
    ]);
  });

  it('shows only the last month chosen, whatever order the answers come in', async () => {
    render(<JournalView />);
    chooseMonth('2025-05');
    chooseMonth('2025-04');
    expect(vi.mocked(api.get).mock.calls.map(([path]) => path)).toEqual([journalPath('2025-06'), journalPath('2025-05'), journalPath('2025-04')]);

    await request(journalPath('2025-04')).answer({ total: 400, entries: [entry('avril')] });
    await request(journalPath('2025-05')).answer({ total: 500, entries: [entry('mai')] });
    await request(journalPath('2025-06')).fail(new ApiError(500, 'Service indisponible'));
    expect(total()).toBe('Total encaissé : 400.00 €');
    expect(cells().map((row) => row[0])).toEqual(['Locataire avril']);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('clears a month shown before when the user comes back to it, until it is loaded again', async () => {
    render(<JournalView />);
    await request(journalPath('2025-06')).answer({ total: 700, entries: [entry('juin')] });
    chooseMonth('2025-05');
    chooseMonth('2025-06');
    expect(screen.getByText('Chargement…')).toBeTruthy();
    expect(total()).toBeNull();
    expect(cells()).toEqual([]);

    const again = pending.filter((p) => p.path === journalPath('2025-06'));
    expect(again).toHaveLength(2);
    await again[1]!.answer({ total: 710, entries: [entry('juin bis', { amount: 710 })] });
    expect(total()).toBe('Total encaissé : 710.00 €');
  });

  it('shows the total together with the empty view when nothing was collected', async () => {
    render(<JournalView />);
    await request(journalPath('2025-06')).answer({ month: '2025-06', total: 0, entries: [] });
    expect(total()).toBe('Total encaissé : 0.00 €');
    expect(screen.getByText('Aucun encaissement')).toBeTruthy();
    expect(screen.getByText('Rien encaissé sur ce mois.')).toBeTruthy();
    expect(document.querySelector('table')).toBeNull();
  });

  it('shows a failure, asks again on "Réessayer", and clears it when another month is chosen', async () => {
    render(<JournalView />);
    await request(journalPath('2025-06')).fail(new ApiError(503, 'Comptabilité indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Comptabilité indisponible');
    expect(total()).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await pending.filter((p) => p.path === journalPath('2025-06')).at(-1)!.fail(new ApiError(503, 'Comptabilité indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Comptabilité indisponible');

    chooseMonth('2025-05');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await request(journalPath('2025-05')).answer({ total: 500, entries: [entry('mai')] });
    expect(cells().map((row) => row[0])).toEqual(['Locataire mai']);
  });

  it('shows an answer it cannot read as a failure, not as rows', async () => {
    render(<JournalView />);
    await request(journalPath('2025-06')).answer({ total: 700, entries: [entry('a', { amount: '700' })] });
    expect(screen.getByRole('alert').textContent).toContain('Réponse du service illisible');
    expect(document.querySelector('table')).toBeNull();
    expect(total()).toBeNull();
  });

  it('starts again from the current month when reopened', async () => {
    const first = render(<JournalView />);
    chooseMonth('2025-03');
    first.unmount();
    await request(journalPath('2025-03')).answer({ total: 300, entries: [entry('mars')] });
    render(<JournalView />);
    expect((screen.getByLabelText('Mois') as HTMLSelectElement).value).toBe('2025-06');
    expect(screen.getByText('Chargement…')).toBeTruthy();
  });

  it('draws only the rows in sight of a month of 10 000 entries', async () => {
    render(<JournalView />);
    await request(journalPath('2025-06')).answer({ total: 1, entries: Array.from({ length: 10_000 }, (_, i) => entry(`e${i}`)) });
    const firstCells = () => cells().filter((row) => row.length > 0).map((row) => row[0]);
    expect(firstCells().length).toBeLessThan(60);
    expect(firstCells()[0]).toBe('Locataire e0');
    const box = document.querySelector('.accounting-scroll')!;
    box.scrollTop = 4000 * 34;
    fireEvent.scroll(box);
    expect(firstCells()).toContain('Locataire e4000');
    expect(firstCells()).not.toContain('Locataire e0');
    expect(firstCells().length).toBeLessThan(60);
  });
});

describe('balance view', () => {
  const path = '/api/v1/modules/accounting/balance';

  it('colours what is still owed by its sign, amounts as the format writes them', async () => {
    render(<BalanceView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await request(path).answer({
      months: [
        { month: '2025-06', expected: 1500, collected: 1500, outstanding: 0 },
        { month: '2025-05', expected: 1500, collected: 1499.99, outstanding: 0.01 },
        { month: '2025-04', expected: 1500, collected: 1550, outstanding: -50 },
        { month: '2025-03', expected: 1234567.891 },
      ],
    });
    expect([...document.querySelectorAll('thead th')].map((th) => th.textContent)).toEqual(['Mois', 'Attendu', 'Encaissé', 'Restant dû']);
    expect(cells()).toEqual([
      ['2025-06', '1500.00 €', '1500.00 €', '0.00 €'],
      ['2025-05', '1500.00 €', '1499.99 €', '0.01 €'],
      ['2025-04', '1500.00 €', '1550.00 €', '-50.00 €'],
      ['2025-03', '1234567.89 €', '0.00 €', '0.00 €'],
    ]);
    const owed = [...document.querySelectorAll('tbody tr td:last-child')].map((cell) => cell.className.match(/accounting-(critical|positive)/)?.[1]);
    expect(owed).toEqual(['positive', 'critical', 'positive', 'positive']);
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);
  });

  it('says there is nothing when the service has no month', async () => {
    render(<BalanceView />);
    await request(path).answer({ months: [] });
    expect(screen.getByText('Aucun mois à afficher')).toBeTruthy();
    expect(document.querySelector('table')).toBeNull();
  });

  it.each([
    ['a refusal', new ApiError(500, 'Balance indisponible'), 'Balance indisponible'],
    ['a transport failure', 'url not allowed', 'Le système a refusé l’opération'],
  ])('shows %s, and asks again on "Réessayer"', async (_, error, text) => {
    render(<BalanceView />);
    await request(path).fail(error);
    expect(screen.getByRole('alert').textContent).toContain(text);
    expect(screen.queryByText('Chargement…')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(2);
  });
});
