import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn(), patch: vi.fn() } };
});

const { api, ApiError } = await import('../../core/api');
const { MarketplaceView } = await import('./MarketplaceView');

// Every call waits until the test answers it, in whatever order the test chooses.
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

const LIST = '/api/v1/marketplace/extensions';
const activation = (id: string) => `${LIST}/${id}/activation`;

const extension = (id: string, fields: Record<string, unknown> = {}) => ({
  id, name: `Extension ${id}`, is_official: false, version: '1.0.0', kind: 'module',
  description: `Ce que fait ${id}.`, requested_scopes: [], enabled: false, can_manage: true, ...fields,
});
const signature = extension('signature', { is_official: true, enabled: true, requested_scopes: ['documents:lecture', 'contacts:lecture'] });
const astreinte = extension('astreinte', { requested_scopes: undefined });
const fec = extension('fec', { enabled: true });

interface Card {
  name: string;
  badge: boolean;
  version: string;
  description: string;
  scopes: string | null;
  state: string;
  stateOn: boolean;
  button: string;
  look: 'outline' | 'accent';
  disabled: boolean;
  tooltip: string | null;
}

const cards = (): Card[] =>
  [...document.querySelectorAll('.marketplace-card')].map((card) => {
    const button = card.querySelector('button')!;
    const state = card.querySelector('.marketplace-state')!;
    return {
      name: card.querySelector('.marketplace-name')!.textContent!,
      badge: card.querySelector('.marketplace-badge')?.textContent === 'Officiel',
      version: card.querySelector('.marketplace-version')!.textContent!,
      description: card.querySelector('.marketplace-description')!.textContent!,
      scopes: card.querySelector('.marketplace-scopes')?.textContent ?? null,
      state: state.textContent!,
      stateOn: state.classList.contains('marketplace-state-on'),
      button: button.textContent!,
      look: button.classList.contains('marketplace-switch-outline') ? 'outline' : 'accent',
      disabled: button.disabled,
      tooltip: button.getAttribute('title'),
    };
  });
const card = (name: string) => cards().find((c) => c.name === name)!;
const press = (name: string) =>
  fireEvent.click([...document.querySelectorAll('.marketplace-card')].find((c) => c.querySelector('.marketplace-name')!.textContent === name)!.querySelector('button')!);
const refusalOf = (name: string) =>
  [...document.querySelectorAll('.marketplace-card')]
    .find((c) => c.querySelector('.marketplace-name')!.textContent === name)!
    .querySelector('[role="alert"]')?.textContent ?? null;
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;

async function opened(list: unknown[] = [signature, astreinte, fec]) {
  render(<MarketplaceView />);
  await take('GET', LIST).answer(list);
}

beforeEach(() => {
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.get).mockImplementation(held('GET') as typeof api.get);
  vi.mocked(api.patch).mockImplementation(held('PATCH') as typeof api.patch);
});

describe('extensions marketplace', () => {
  it('draws each card in the order received: badge, version line, description, access, state and switch', async () => {
    render(<MarketplaceView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    expect(screen.getByText('Catalogue des modules activables pour ce tenant.')).toBeTruthy();
    await take('GET', LIST).answer([signature, astreinte, fec]);
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(cards()).toEqual([
      {
        name: 'Extension signature', badge: true, version: 'v1.0.0 · module', description: 'Ce que fait signature.',
        scopes: 'Accès : documents:lecture, contacts:lecture', state: '● Activée', stateOn: true,
        button: 'Désactiver', look: 'outline', disabled: false, tooltip: null,
      },
      {
        name: 'Extension astreinte', badge: false, version: 'v1.0.0 · module', description: 'Ce que fait astreinte.',
        scopes: null, state: '○ Inactive', stateOn: false, button: 'Activer', look: 'accent', disabled: false, tooltip: null,
      },
      expect.objectContaining({ name: 'Extension fec', scopes: null, button: 'Désactiver' }),
    ]);
    expect(document.querySelector('.marketplace-badge')).toBe(document.querySelectorAll('.marketplace-card')[0]!.querySelector('.marketplace-badge'));
    expect(document.querySelectorAll('.marketplace-badge')).toHaveLength(1);
  });

  it('disables every button with its tooltip for a user who may not switch', async () => {
    await opened([signature, astreinte].map((e) => ({ ...e, can_manage: false })));
    expect(cards().map(({ button, look, disabled, tooltip }) => ({ button, look, disabled, tooltip }))).toEqual([
      { button: 'Désactiver', look: 'outline', disabled: true, tooltip: 'Réservé aux administrateurs' },
      { button: 'Activer', look: 'accent', disabled: true, tooltip: 'Réservé aux administrateurs' },
    ]);
    press('Extension astreinte');
    expect(api.patch).not.toHaveBeenCalled();
  });

  it('switches an enabled extension off, then shows the list loaded again', async () => {
    await opened();
    press('Extension signature');
    expect(card('Extension signature')).toMatchObject({ button: '…', look: 'outline', disabled: true, state: '● Activée' });
    const patch = take('PATCH', activation('signature'));
    expect(patch.body).toEqual({ enabled: false });
    await patch.answer({});
    // Still in progress until the list is back.
    expect(card('Extension signature').button).toBe('…');
    await take('GET', LIST).answer([{ ...signature, enabled: false }, astreinte, fec]);
    expect(card('Extension signature')).toMatchObject({ button: 'Activer', look: 'accent', disabled: false, state: '○ Inactive', stateOn: false });
  });

  it('sends enabled true for an inactive extension, keeping the accent look while it runs', async () => {
    await opened();
    press('Extension astreinte');
    expect(card('Extension astreinte')).toMatchObject({ button: '…', look: 'accent', disabled: true });
    expect(take('PATCH', activation('astreinte')).body).toEqual({ enabled: true });
  });

  it('follows each card’s switch on its own card', async () => {
    await opened();
    press('Extension signature');
    press('Extension fec');
    expect(cards().map((c) => c.button)).toEqual(['…', 'Activer', '…']);
    expect(cards().map((c) => c.disabled)).toEqual([true, false, true]);

    await take('PATCH', activation('fec')).fail(new ApiError(409, 'Déjà en cours'));
    expect(cards().map((c) => c.button)).toEqual(['…', 'Activer', 'Désactiver']);
    expect(refusalOf('Extension fec')).toBe('Déjà en cours');

    await take('PATCH', activation('signature')).answer({});
    await take('GET', LIST).answer([{ ...signature, enabled: false }, astreinte, fec]);
    expect(alertText()).toBeNull();
    expect(cards().map((c) => c.button)).toEqual(['Activer', 'Activer', 'Désactiver']);
  });

  it.each([
    ['the service’s message', new ApiError(403, 'Seul un administrateur peut le faire'), 'Seul un administrateur peut le faire'],
    ['a refusal without message', new ApiError(500, ''), 'Changement refusé par le service (statut 500)'],
    ['a transport failure, never in English', new TypeError('Failed to fetch'), 'Le service n’a pas pu être joint : l’extension n’a pas changé'],
  ])('shows a refused switch on its card, not as a failed load: %s', async (_, failure, text) => {
    await opened();
    press('Extension astreinte');
    await take('PATCH', activation('astreinte')).fail(failure);
    expect(refusalOf('Extension astreinte')).toBe(text);
    expect(screen.queryAllByRole('alert')).toHaveLength(1);
    expect(screen.queryByText('Chargement impossible')).toBeNull();
    expect(card('Extension astreinte')).toMatchObject({ button: 'Activer', state: '○ Inactive', disabled: false });
    expect(api.get).toHaveBeenCalledTimes(1);
  });

  it('keeps a refusal on its card until it is switched again or another switch goes through', async () => {
    await opened();
    press('Extension astreinte');
    await take('PATCH', activation('astreinte')).fail(new ApiError(403, 'Non'));
    press('Extension astreinte');
    expect(refusalOf('Extension astreinte')).toBeNull();
    await take('PATCH', activation('astreinte')).fail(new ApiError(403, 'Non'));
    expect(refusalOf('Extension astreinte')).toBe('Non');

    press('Extension fec');
    await take('PATCH', activation('fec')).answer({});
    await take('GET', LIST).answer([signature, astreinte, { ...fec, enabled: false }]);
    expect(alertText()).toBeNull();
    expect(card('Extension fec').state).toBe('○ Inactive');
  });

  it('keeps the cards under the error of a reload that failed', async () => {
    await opened();
    press('Extension fec');
    await take('PATCH', activation('fec')).answer({});
    await take('GET', LIST).fail(new ApiError(503, 'Catalogue indisponible'));
    expect(alertText()).toContain('Catalogue indisponible');
    expect(card('Extension fec')).toMatchObject({ button: 'Désactiver', disabled: false });
  });

  it('shows the newest list when two reloads answer out of order', async () => {
    await opened();
    press('Extension signature');
    await take('PATCH', activation('signature')).answer({});
    const older = take('GET', LIST);
    press('Extension fec');
    await take('PATCH', activation('fec')).answer({});
    const newer = take('GET', LIST);
    await newer.answer([{ ...signature, enabled: false }, astreinte, { ...fec, enabled: false }]);
    await older.answer([{ ...signature, enabled: false }, astreinte, fec]);
    expect(cards().map((c) => c.state)).toEqual(['○ Inactive', '○ Inactive', '○ Inactive']);
  });

  it('says so when the catalogue is empty', async () => {
    await opened([]);
    expect(screen.getByText('Catalogue vide')).toBeTruthy();
    expect(screen.getByText('Aucune extension publiée pour l’instant.')).toBeTruthy();
    expect(document.querySelector('.marketplace-grid')).toBeNull();
  });

  it.each([
    ['a refusal', new ApiError(500, 'Erreur interne du service'), 'Erreur interne du service'],
    ['an answer it cannot read', undefined, 'Réponse du service illisible'],
  ])('shows %s at the first load alone, and loads again on "Réessayer"', async (_, error, text) => {
    render(<MarketplaceView />);
    const list = take('GET', LIST);
    await (error ? list.fail(error) : list.answer({ extensions: [] }));
    expect(alertText()).toContain(text);
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(screen.queryByText('Catalogue vide')).toBeNull();
    expect(document.querySelector('.marketplace-grid')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await take('GET', LIST).answer([extension('a')]);
    expect(document.querySelectorAll('.marketplace-card')).toHaveLength(1);
  });

  it('drops answers that come after the view closed, and loads again when reopened', async () => {
    const errors = vi.spyOn(console, 'error');
    const first = render(<MarketplaceView />);
    first.unmount();
    await take('GET', LIST).answer([signature]);
    render(<MarketplaceView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await take('GET', LIST).answer([astreinte]);
    expect(cards().map((c) => c.name)).toEqual(['Extension astreinte']);
    expect(errors).not.toHaveBeenCalled();
  });
});
