import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { replicaSyncedOnce } from '../../testing/syncStatus';
import type { LiveQueryState } from '../../core/live';
import type { Lease, Rent } from './queries';

const fake = vi.hoisted(() => ({ live: new Map<string, unknown>(), asked: new Map<string, unknown[]>() }));
vi.mock(import('../../core/live'), async (original) => ({
  ...(await original()),
  useLiveQuery: ((sql: string, parameters: unknown[] = []) => {
    fake.asked.set(sql, parameters);
    return fake.live.get(sql) ?? { state: 'loading' };
  }) as never,
  useLiveAnswer: ((sql: string, parameters: unknown[]) => ({
    state: fake.live.get(sql) ?? { state: 'loading' },
    parametersText: JSON.stringify(parameters),
  })) as never,
}));
vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, post: vi.fn() } };
});

const { api, ApiError } = await import('../../core/api');
const { LeasesView } = await import('./LeasesView');
const { ReceiptsView } = await import('./ReceiptsView');
const { PaymentsView } = await import('./PaymentsView');
const { windowStatement } = await import('../../core/views');
const { ENDING_LEASES_SQL, LEASES_COUNT_SQL, LEASES_WINDOW_SQL, RECEIVED_RENTS_COUNT_SQL, RECEIVED_RENTS_SQL, EXPECTED_RENTS_SQL, EXPECTED_RENTS_TOTAL_SQL } =
  await import('./queries');

const NOW = Date.parse('2025-03-10T12:00:00.000Z');
const lease = (id: string, fields: Partial<Lease> = {}): Lease => ({
  id,
  tenant_name: `Locataire ${id}`,
  unit_ref: `Apt ${id}`,
  monthly_rent: 80_000,
  start_date: '2023-01-01',
  end_date: null,
  status: 'ACTIVE',
  ...fields,
});
const rent = (id: string, fields: Partial<Rent> = {}): Rent => ({
  id,
  lease_id: `lease-${id}`,
  period: '2025-03-05',
  amount_cents: 80_000,
  paid_at: '2025-03-04T10:00:00.000Z',
  tenant_name: `Locataire ${id}`,
  unit_ref: `Apt ${id}`,
  ...fields,
});
const ready = <T,>(rows: T[]): LiveQueryState<T> => ({ state: 'ready', rows });
// A windowed list: its count (and total) and its first window of rows.
function listed<T>(windowSql: string, countSql: string, rows: T[], counted: Record<string, number> = {}) {
  fake.live.set(countSql, ready([{ n: rows.length, ...counted }]));
  fake.live.set(windowSql, ready(rows));
}
const received = (rows: Rent[]) => listed(windowStatement(RECEIVED_RENTS_SQL), RECEIVED_RENTS_COUNT_SQL, rows);
// The leases, each of them also offered to the count of those needing attention.
function leases(rows: Lease[]) {
  listed(LEASES_WINDOW_SQL, LEASES_COUNT_SQL, rows);
  fake.live.set(ENDING_LEASES_SQL, ready(rows));
}
const deferred = <T,>() => {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
};
const text = (selector: string) => [...document.querySelectorAll(selector)].map((node) => node.textContent);

beforeEach(() => {
  replicaSyncedOnce();
  fake.live.clear();
  fake.asked.clear();
  vi.mocked(api.post).mockReset();
  vi.useFakeTimers({ toFake: ['Date', 'setTimeout', 'clearTimeout'] });
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

describe('leases view', () => {
  it.each([
    ['loading', { state: 'loading' }, 'Chargement…'],
    ['failed', { state: 'error', error: new Error('no such table: leases') }, 'Les données locales n’ont pas pu être lues : déconnectez-vous puis reconnectez-vous'],
    ['empty', { state: 'ready', rows: [] }, 'Aucun bail enregistré'],
  ] as const)('says so when %s, without subtitle', (_, live, shown) => {
    fake.live.set(LEASES_COUNT_SQL, live.state === 'ready' ? ready([{ n: 0 }]) : live);
    fake.live.set(LEASES_WINDOW_SQL, live);
    fake.live.set(ENDING_LEASES_SQL, live);
    render(<LeasesView />);
    expect(screen.getByText(shown)).toBeTruthy();
    expect(document.querySelector('.page-frame-subtitle')).toBeNull();
    // Only a failure offers to watch the statement again.
    expect(screen.queryByRole('button', { name: 'Réessayer' }) !== null).toBe(live.state === 'error');
  });

  it('draws the rows as the replica orders them, with their status of the moment and the count to watch', () => {
    leases([
      lease('a', { end_date: '2025-03-09', monthly_rent: 125_050 }),
      lease('b', { end_date: '2025-04-20' }),
      lease('c', { end_date: '2026-01-01', status: 'TERMINATED' }),
      lease('d', { end_date: null, monthly_rent: null, start_date: null }),
    ]);
    render(<LeasesView />);
    expect(screen.getByText('4 baux · 2 à échéance')).toBeTruthy();
    // Those that may need attention: every lease ending before the day two days past the window.
    expect(fake.asked.get(ENDING_LEASES_SQL)).toEqual(['2025-05-11']);
    expect(text('tbody tr[data-lease] td:first-child')).toEqual(['Locataire a', 'Locataire b', 'Locataire c', 'Locataire d']);
    expect(text('tbody tr[data-lease] td:nth-child(6)')).toEqual(['Échu', 'À échéance', 'Résilié', 'En cours']);
    expect(text('tr[data-lease="a"] td')).toEqual(['Locataire a', 'Apt a', '1\u202f251\u00a0€', '01/01/2023', '09/03/2025', 'Échu']);
    expect(text('tr[data-lease="d"] td')).toEqual(['Locataire d', 'Apt d', '0\u00a0€', '—', '—', 'En cours']);
    expect((document.querySelector('tr[data-lease="b"] td:nth-child(6)') as HTMLElement).style.color).toBe('var(--color-warning)');
  });

  it('says "1 bail" for one lease and leaves the watch count out when nothing ends soon', () => {
    leases([lease('a')]);
    render(<LeasesView />);
    expect(screen.getByText('1 bail')).toBeTruthy();
  });

  it('draws only the rows in sight of a long list', () => {
    leases(Array.from({ length: 5000 }, (_, i) => lease(String(i))));
    render(<LeasesView />);
    expect(document.body.textContent).toContain('5\u202f000 baux');
    expect(document.querySelectorAll('tr[data-lease]').length).toBeLessThan(60);
  });
});

describe('payments view', () => {
  const expected = (rows: Rent[], cents: number) => listed(windowStatement(EXPECTED_RENTS_SQL), EXPECTED_RENTS_TOTAL_SQL, rows, { cents });

  it.each([
    [[rent('a', { paid_at: null, amount_cents: 240_000 })], 240_000, '1 impayé · 2\u202f400\u00a0€'],
    [[rent('a', { paid_at: null }), rent('b', { paid_at: null, amount_cents: null })], 80_000, '2 impayés · 800\u00a0€'],
  ])('counts and totals the rents still expected', (rows, cents, subtitle) => {
    expected(rows, cents);
    render(<PaymentsView />);
    expect(document.querySelector('.page-frame-subtitle')?.textContent).toBe(subtitle);
    expect(text('.rental-expected .rental-secondary')[0]).toBe('Apt a · échéance 05/03/2025');
  });

  it.each([
    [{ state: 'loading' }, 'Chargement…'],
    [{ state: 'ready', rows: [{ n: 0, cents: 0 }] }, 'Tous les loyers sont encaissés'],
  ] as const)('keeps its quiet subtitle while there is no row', (live, shown) => {
    fake.live.set(EXPECTED_RENTS_TOTAL_SQL, live);
    fake.live.set(windowStatement(EXPECTED_RENTS_SQL), ready([]));
    render(<PaymentsView />);
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.getByText('Loyers attendus et non encaissés.')).toBeTruthy();
  });
});

describe('receipts view', () => {
  const quittance = (period: string) => ({ period, amount_eur: 1250.5, text: `QUITTANCE DE LOYER\n${period}` });

  it('asks for the receipt of the rent’s month, the lease id as one path segment', async () => {
    received(([rent('a', { lease_id: 'bail/1?x=#', period: '2025-03-05' }), rent('b', { period: '' })]));
    vi.mocked(api.post).mockResolvedValue(quittance('mars 2025'));
    render(<ReceiptsView />);
    expect(text('.rental-receipt .rental-secondary')).toEqual(['Apt a · 2025-03 · 800\u00a0€', 'Apt b ·  · 800\u00a0€']);
    for (const button of screen.getAllByText('Générer la quittance')) fireEvent.click(button);
    await act(async () => undefined);
    expect(vi.mocked(api.post).mock.calls).toEqual([
      ['/api/v1/modules/rental/leases/bail%2F1%3Fx%3D%23/quittance', { month: '2025-03' }],
      ['/api/v1/modules/rental/leases/lease-b/quittance', { month: '' }],
    ]);
  });

  it('keeps each card’s busy state and error to itself, and shows the last receipt to arrive', async () => {
    received(([rent('a'), rent('b'), rent('c')]));
    const answers = [deferred<unknown>(), deferred<unknown>(), deferred<unknown>()];
    answers.forEach((answer) => vi.mocked(api.post).mockReturnValueOnce(answer.promise as never));
    render(<ReceiptsView />);
    const card = (id: string) => document.querySelector(`[data-rent="${id}"]`) as HTMLElement;
    for (const id of ['a', 'b', 'c']) fireEvent.click(card(id).querySelector('button')!);
    expect(text('.rental-receipt button')).toEqual(['Génération…', 'Génération…', 'Génération…']);
    expect([...document.querySelectorAll<HTMLButtonElement>('.rental-receipt button')].every((b) => b.disabled)).toBe(true);

    await act(async () => answers[1]!.reject(new ApiError(409, 'Le loyer de mars 2025 n’est pas encore encaissé')));
    expect(card('b').querySelector('.rental-error')?.textContent).toBe('Le loyer de mars 2025 n’est pas encore encaissé');
    expect(card('a').querySelector('.rental-error')).toBeNull();
    expect(card('b').querySelector('button')?.textContent).toBe('Générer la quittance');

    await act(async () => answers[2]!.resolve(quittance('février 2025')));
    await act(async () => answers[0]!.resolve(quittance('mars 2025')));
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(document.querySelector('.rental-dialog-title')?.textContent).toBe('Quittance · mars 2025 · 1\u202f251\u00a0€');
    expect(text('.rental-receipt button')).toEqual(['Générer la quittance', 'Générer la quittance', 'Générer la quittance']);

    vi.mocked(api.post).mockRejectedValueOnce(new TypeError('Failed to fetch'));
    fireEvent.click(card('a').querySelector('button')!);
    await act(async () => undefined);
    expect(card('a').querySelector('.rental-error')?.textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
    expect(card('b').querySelector('.rental-error')).not.toBeNull();

    vi.mocked(api.post).mockReturnValueOnce(new Promise(() => undefined));
    fireEvent.click(card('b').querySelector('button')!);
    expect(card('b').querySelector('.rental-error')).toBeNull();
  });

  it('refuses an answer without receipt text', async () => {
    received(([rent('a')]));
    vi.mocked(api.post).mockResolvedValue({ period: 'mars 2025' });
    render(<ReceiptsView />);
    fireEvent.click(screen.getByText('Générer la quittance'));
    await act(async () => undefined);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.querySelector('.rental-error')?.textContent).toBe('Réponse du service illisible : la quittance est absente');
  });

  it('copies the text, says so for 1500 ms, and closes only on "Fermer"', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    received(([rent('a')]));
    vi.mocked(api.post).mockResolvedValue(quittance('mars 2025'));
    render(<ReceiptsView />);
    fireEvent.click(screen.getByText('Générer la quittance'));
    await act(async () => undefined);

    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(document.querySelector('.rental-dialog-body')?.textContent).toBe('QUITTANCE DE LOYER\nmars 2025');

    fireEvent.click(screen.getByText('Copier'));
    await act(async () => undefined);
    expect(writeText).toHaveBeenCalledWith('QUITTANCE DE LOYER\nmars 2025');
    expect(screen.getByText('Copié')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1499));
    expect(screen.getByText('Copié')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByText('Copier')).toBeTruthy();

    writeText.mockRejectedValueOnce(new DOMException('denied', 'NotAllowedError'));
    fireEvent.click(screen.getByText('Copier'));
    await act(async () => undefined);
    expect(screen.getByText('Copier')).toBeTruthy();

    fireEvent.click(screen.getByText('Fermer'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
