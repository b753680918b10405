import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn(), post: vi.fn(), put: vi.fn(), del: vi.fn() } };
});

const { api, ApiError, setBearerToken } = await import('../../core/api');
const { UNDO_DELAY_MS } = await import('../../core/views');
const { BuildingsView } = await import('./BuildingsView');
const { MeetingsView } = await import('./MeetingsView');

// Every call waits until the test answers it.
interface Pending {
  method: string;
  path: string;
  body: unknown;
  answer: (body?: unknown) => Promise<void>;
  fail: (error: unknown) => Promise<void>;
}
let pending: Pending[] = [];

const held = (method: string) => (path: string, body?: unknown) =>
  new Promise((resolve, reject) => {
    pending.push({
      method, path, body,
      answer: (answer) => act(async () => resolve(answer)),
      fail: (error) => act(async () => reject(error)),
    });
  });

function take(method: string, path: string): Pending {
  const found = pending.find((p) => p.method === method && p.path === path);
  if (!found) throw new Error(`no ${method} ${path}; asked: ${pending.map((p) => `${p.method} ${p.path}`).join(', ')}`);
  pending = pending.filter((p) => p !== found);
  return found;
}

const LIST = '/api/v1/modules/syndic/buildings';
const chartrons = { id: 'b1', name: 'Résidence Les Chartrons', address: '35 quai des Chartrons', postal_code: '33000', city: 'Bordeaux', country: 'FR', lots_count: 24 };
const bruxelles = { id: 'b2', name: 'Résidence Sablon', address: '', postal_code: '', city: '', country: 'BE', lots_count: 1 };

const cards = () => [...document.querySelectorAll('.syndic-card')].map((c) => c.textContent);
const dialog = () => document.querySelector('.syndic-dialog');
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const loading = () => screen.queryByText('Chargement…') !== null;

async function opened(list: unknown[] = [chartrons, bruxelles]) {
  render(<BuildingsView />);
  await take('GET', LIST).answer(list);
}

beforeEach(() => {
  // Removals go under the session signed in when they are asked for.
  setBearerToken('session-token');
  vi.clearAllMocks();
  pending = [];
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.mocked(api.get).mockImplementation(held('GET') as typeof api.get);
  vi.mocked(api.post).mockImplementation(held('POST') as typeof api.post);
  vi.mocked(api.put).mockImplementation(held('PUT') as typeof api.put);
  vi.mocked(api.del).mockImplementation(held('DELETE') as typeof api.del);
});
afterEach(() => vi.useRealTimers());

describe('buildings', () => {
  it('shows loading, then one card per building in natural French order, the lots counted in French', async () => {
    render(<BuildingsView />);
    expect(loading()).toBe(true);
    const numbered = (n: number, lots: number) => ({ ...chartrons, id: `n${n}`, name: `Résidence ${n}`, lots_count: lots });
    await take('GET', LIST).answer([bruxelles, numbered(10, 0), chartrons, numbered(2, 2), numbered(1, 1)]);
    expect(loading()).toBe(false);
    expect(cards().map((card) => card?.replace(/Modifier.*?(\d+ lots?)$/, ' · $1'))).toEqual([
      'Résidence 1 · 1 lot',
      'Résidence 2 · 2 lots',
      'Résidence 10 · 0 lot',
      'Résidence Les Chartrons · 24 lots',
      'Résidence Sablon · 1 lot',
    ]);
  });

  it('shows the empty view, and a failed load as the error view with its retry', async () => {
    const { unmount } = render(<BuildingsView />);
    await take('GET', LIST).answer([]);
    expect(screen.getByText('Aucune résidence')).toBeTruthy();
    expect(screen.getByText('Créez-en une pour commencer.')).toBeTruthy();
    unmount();

    render(<BuildingsView />);
    await take('GET', LIST).fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByText('Service indisponible')).toBeTruthy();
    expect(loading()).toBe(false);
    fireEvent.click(button('Réessayer'));
    await take('GET', LIST).answer([chartrons]);
    expect(cards()).toHaveLength(1);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('creates with FR and 0 lots when emptied, the name sent as typed; the cards stay while the list reloads', async () => {
    await opened();
    fireEvent.click(button('Nouvelle résidence'));
    expect(dialog()?.querySelector('h2')?.textContent).toBe('Nouvelle résidence');
    expect(document.activeElement).toBe(field('Nom'));
    expect(screen.queryByText('Supprimer')).toBeNull();
    expect(field('Nombre de lots').value).toBe('0');
    expect(button('Enregistrer').disabled).toBe(true);
    type('Nom', '   ');
    expect(button('Enregistrer').disabled).toBe(true);
    type('Nom', ' Résidence Neuve ');
    type('Ville', 'Pessac');
    type('Nombre de lots', '12');
    type('Nombre de lots', '');
    expect(field('Nombre de lots').value).toBe('0');
    fireEvent.click(button('Enregistrer'));
    expect(button('Enregistrer').disabled).toBe(true);

    await take('POST', LIST).answer({ id: 'b3' });
    expect(vi.mocked(api.post).mock.calls).toEqual([
      [LIST, { name: ' Résidence Neuve ', address: '', city: 'Pessac', postal_code: '', country: 'FR', lots_count: 0 }],
    ]);
    expect(dialog()).toBeNull();
    expect(loading()).toBe(false);
    expect(cards()).toHaveLength(2);
    await take('GET', LIST).answer([chartrons, bruxelles, { ...chartrons, id: 'b3', name: 'Résidence Neuve' }]);
    expect(cards()).toHaveLength(3);
  });

  it('edits with the values shown and the country kept, and stores the lots as a number', async () => {
    await opened();
    fireEvent.click(screen.getAllByText('Modifier')[1]!);
    expect(dialog()?.querySelector('h2')?.textContent).toBe('Modifier la résidence');
    expect(['Nom', 'Adresse', 'Code postal', 'Ville', 'Nombre de lots'].map((l) => field(l).value)).toEqual(['Résidence Sablon', '', '', '', '1']);
    type('Adresse', 'Place du Grand Sablon');
    type('Nombre de lots', '7');
    fireEvent.click(button('Enregistrer'));
    await take('PUT', '/api/v1/modules/syndic/buildings/b2').answer({});
    expect(vi.mocked(api.put).mock.calls[0]?.[1]).toEqual({
      name: 'Résidence Sablon', address: 'Place du Grand Sablon', city: '', postal_code: '', country: 'BE', lots_count: 7,
    });
    expect(dialog()).toBeNull();
    take('GET', LIST); // throws unless the list loads again
  });

  it('keeps the dialog, its values and the refusal after a failed save, and can save again', async () => {
    await opened();
    fireEvent.click(screen.getAllByText('Modifier')[0]!);
    type('Nom', 'Chartrons bis');
    fireEvent.click(button('Enregistrer'));
    await take('PUT', '/api/v1/modules/syndic/buildings/b1').fail(new ApiError(400, 'Champ invalide'));
    expect(field('Nom').value).toBe('Chartrons bis');
    expect(screen.getByRole('alert').textContent).toBe('Champ invalide');
    expect(button('Enregistrer').disabled).toBe(false);
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);
    fireEvent.click(button('Enregistrer'));
    expect(vi.mocked(api.put)).toHaveBeenCalledTimes(2);
  });

  it('deletes from the edit dialog once "Annuler" has run out; a refusal brings the card back with the service’s reason', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const runOut = () => act(async () => vi.advanceTimersByTime(UNDO_DELAY_MS));
    await opened();
    fireEvent.click(screen.getAllByText('Modifier')[0]!);
    fireEvent.click(button('Supprimer'));
    expect(dialog()).toBeNull();
    expect(cards()).toHaveLength(1);
    expect(screen.getByRole('status').textContent).toBe('« Résidence Les Chartrons » supprimée' + 'Annuler');
    await runOut();
    await take('DELETE', '/api/v1/modules/syndic/buildings/b1').fail(new ApiError(409, 'Résidence encore rattachée à 3 baux : suppression impossible'));
    expect(cards()).toHaveLength(2);
    expect(screen.getByRole('alert').textContent).toBe(
      '« Résidence Les Chartrons » non supprimée — Résidence encore rattachée à 3 baux : suppression impossible' + '✕',
    );
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getAllByText('Modifier')[1]!);
    fireEvent.click(button('Supprimer'));
    await runOut();
    await take('DELETE', '/api/v1/modules/syndic/buildings/b2').answer(undefined);
    await take('GET', LIST).answer([chartrons]);
    expect(cards()).toHaveLength(1);
  });

  it('closes on the backdrop only while nothing is typed, never from inside the dialog', async () => {
    await opened();
    fireEvent.click(button('Nouvelle résidence'));
    fireEvent.click(dialog()!);
    fireEvent.click(field('Ville'));
    expect(dialog()).not.toBeNull();
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(dialog()).toBeNull();
    fireEvent.click(button('Nouvelle résidence'));
    type('Ville', 'Pessac');
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(field('Ville').value).toBe('Pessac');
    expect(api.post).not.toHaveBeenCalled();
  });

  it('shows a failed reload and clears it at the next successful save', async () => {
    await opened();
    fireEvent.click(screen.getAllByText('Modifier')[0]!);
    fireEvent.click(button('Enregistrer'));
    await take('PUT', '/api/v1/modules/syndic/buildings/b1').answer({});
    await take('GET', LIST).fail(new ApiError(500, 'Erreur interne du service'));
    expect(screen.getByText('Erreur interne du service')).toBeTruthy();

    fireEvent.click(button('Nouvelle résidence'));
    type('Nom', 'Autre');
    fireEvent.click(button('Enregistrer'));
    await take('POST', LIST).answer({});
    expect(screen.queryByText('Erreur interne du service')).toBeNull();
    await take('GET', LIST).answer([chartrons]);
    expect(cards()).toHaveLength(1);
  });

  it('keeps only the answer of the latest load', async () => {
    await opened();
    fireEvent.click(screen.getAllByText('Modifier')[0]!);
    fireEvent.click(button('Enregistrer'));
    await take('PUT', '/api/v1/modules/syndic/buildings/b1').answer({});
    fireEvent.click(screen.getAllByText('Modifier')[1]!);
    fireEvent.click(button('Enregistrer'));
    await take('PUT', '/api/v1/modules/syndic/buildings/b2').answer({});
    const [first, second] = pending;
    await second!.answer([bruxelles]);
    await first!.answer([chartrons, bruxelles]);
    expect(cards()).toHaveLength(1);
  });

  it('draws only the cards in sight of 10 000 buildings, and keeps the focused one while it scrolls away', async () => {
    await opened(Array.from({ length: 10_000 }, (_, i) => ({ ...chartrons, id: `b${i}`, name: `Résidence ${i}` })));
    expect(cards().length).toBeLessThan(60);
    expect(cards()[0]).toContain('Résidence 0');
    const edit = () => document.querySelector<HTMLElement>('[data-row="1"] .syndic-card-edit')!;
    act(() => edit().focus());
    const box = document.querySelector('.syndic-scroll')!;
    box.scrollTop = 5000 * 100;
    fireEvent.scroll(box);
    expect(cards().some((c) => c?.startsWith('Résidence 5000Modifier'))).toBe(true);
    expect(cards().length).toBeLessThan(60);
    expect(document.activeElement).toBe(edit());
    fireEvent.click(edit());
    expect(field('Nom').value).toBe('Résidence 1');
  });
});

describe('general meetings', () => {
  const MEETINGS = '/api/v1/syndic/ags';

  it('lists title, detail and status as received, quorum 0 shown and null hidden', async () => {
    render(<MeetingsView />);
    expect(loading()).toBe(true);
    expect(api.get).toHaveBeenCalledWith(MEETINGS);
    await take('GET', MEETINGS).answer([
      { id: 'm1', type: 'extraordinary', building: 'Les Chartrons', date: '2026-02-03', quorum: 0, status: 'Tenue' },
      { id: 'm2', type: 'ordinary', building: '', date: '2026-05-12', quorum: null, status: 'Convoquée' },
      { id: 'm3', date: '2025-06-30', quorum: 62, status: 'Tenue' },
    ]);
    const rows = [...document.querySelectorAll('.syndic-meeting')].map((row) =>
      [...row.querySelectorAll('.syndic-meeting-title, .syndic-meeting-detail, .syndic-badge')].map((n) => n.textContent));
    expect(rows).toEqual([
      ['AG extraordinaire · Les Chartrons', '03/02/2026 · quorum 0%', 'Tenue'],
      ['AG ordinaire', '12/05/2026', 'Convoquée'],
      ['AG ordinaire', '30/06/2025 · quorum 62%', 'Tenue'],
    ]);
  });

  it('shows the empty view, and a failed or unreadable load as the error view', async () => {
    const { unmount } = render(<MeetingsView />);
    await take('GET', MEETINGS).answer([]);
    expect(screen.getByText('Aucune assemblée')).toBeTruthy();
    expect(screen.getByText('Les AG planifiées apparaîtront ici.')).toBeTruthy();
    unmount();

    render(<MeetingsView />);
    await take('GET', MEETINGS).answer({ items: [] });
    expect(screen.getByText('Réponse du service illisible')).toBeTruthy();
    fireEvent.click(button('Réessayer'));
    await take('GET', MEETINGS).answer([]);
    expect(screen.getByText('Aucune assemblée')).toBeTruthy();
  });

  it('draws only the rows in sight of 10 000 meetings', async () => {
    render(<MeetingsView />);
    await take('GET', MEETINGS).answer(Array.from({ length: 10_000 }, (_, i) => ({ id: `m${i}`, date: `n° ${i}`, status: 'Tenue' })));
    const details = () => [...document.querySelectorAll('.syndic-meeting-detail')].map((n) => n.textContent);
    expect(details().length).toBeLessThan(60);
    expect(details()[0]).toBe('n° 0');
    const box = document.querySelector('.syndic-scroll')!;
    box.scrollTop = 7000 * 64;
    fireEvent.scroll(box);
    expect(details()).toContain('n° 7000');
    expect(details()).not.toContain('n° 0');
  });
});
