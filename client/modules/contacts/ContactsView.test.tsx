import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn(), post: vi.fn(), put: vi.fn(), del: vi.fn() } };
});

const { api, ApiError, setBearerToken } = await import('../../core/api');
const { UNDO_DELAY_MS } = await import('../../core/views');
const { ContactsView } = await import('./ContactsView');
const { searchPalette } = await import('../../core/palette/sources');
// The page's catalog registers the directory's palette group from its record.
(await import('../../core/catalog')).createCatalog().register((await import('./index')).contactsModule);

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

const contact = (id: string, name: string, fields: Record<string, unknown> = {}) => ({
  id, display_name: name, email: `${id}@exemple.test`, phone: '', company: '', notes: '', metadata: {}, ...fields,
});
const dupont = contact('c1', 'Jean Dupont', { phone: '06 11', company: 'ACME', notes: 'ligne 1\nligne 2', metadata: { source: 'crm', n: [1] } });
const durand = contact('c2', 'Marie Durand', { email: '' , phone: '07 22' });

const type = (text: string) => fireEvent.change(screen.getByPlaceholderText('Rechercher…'), { target: { value: text } });
const names = () => [...document.querySelectorAll('.contacts-row-name')].map((n) => n.textContent);
const rows = () => [...document.querySelectorAll('.contacts-row')].map((r) => r.textContent);
const detail = () => document.querySelector('.contacts-detail');
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const save = () => screen.getByRole('button', { name: 'Enregistrer' }) as HTMLButtonElement;
const loading = () => screen.queryByText('Chargement…') !== null;

async function opened(list = [dupont, durand]) {
  render(<ContactsView />);
  await take('GET', '/api/v1/contacts').answer(list);
}

beforeEach(() => {
  // Removals go under the session signed in when they are asked for.
  setBearerToken('session-token');
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.get).mockImplementation(held('GET') as typeof api.get);
  vi.mocked(api.post).mockImplementation(held('POST') as typeof api.post);
  vi.mocked(api.put).mockImplementation(held('PUT') as typeof api.put);
  vi.mocked(api.del).mockImplementation(held('DELETE') as typeof api.del);
});
afterEach(() => vi.useRealTimers());

describe('loading and searching', () => {
  it('lists with the initials and the first non-empty of e-mail, phone and company', async () => {
    render(<ContactsView />);
    expect(loading()).toBe(true);
    await take('GET', '/api/v1/contacts').answer([dupont, durand, contact('c3', 'Cher', { email: '' })]);
    expect(loading()).toBe(false);
    expect(rows()).toEqual(['CCher—', 'JDJean Dupontc1@exemple.test', 'MDMarie Durand07 22']);
  });

  it('sends every keystroke and shows only the answer of the last one', async () => {
    await opened();
    type('d');
    type('du');
    expect(vi.mocked(api.get).mock.calls.map(([path]) => path)).toEqual(['/api/v1/contacts', '/api/v1/contacts?q=d', '/api/v1/contacts?q=du']);
    expect(loading()).toBe(true);
    expect(names()).toEqual([]);

    await take('GET', '/api/v1/contacts?q=du').answer([durand]);
    await take('GET', '/api/v1/contacts?q=d').answer([dupont, durand]);
    expect(names()).toEqual(['Marie Durand']);
  });

  it('sends a space untrimmed, lists everything again once cleared, and answers nothing after closing', async () => {
    const { unmount } = render(<ContactsView />);
    type(' ');
    type('');
    expect(vi.mocked(api.get).mock.calls.map(([path]) => path)).toEqual(['/api/v1/contacts', '/api/v1/contacts?q=%20', '/api/v1/contacts']);
    unmount();
    await take('GET', '/api/v1/contacts').answer([dupont]);
    await take('GET', '/api/v1/contacts?q=%20').fail(new Error('late'));
  });

  it('shows a failed load as the error view, loads again on "Réessayer" and on the next keystroke', async () => {
    render(<ContactsView />);
    await take('GET', '/api/v1/contacts').fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByText('Service indisponible')).toBeTruthy();
    expect(loading()).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    await take('GET', '/api/v1/contacts').fail(new ApiError(503, 'Service indisponible'));
    expect(screen.getByText('Service indisponible')).toBeTruthy();
    type('m');
    expect(screen.queryByText('Service indisponible')).toBeNull();
    await take('GET', '/api/v1/contacts?q=m').answer([]);
    expect(screen.getByText('Aucun contact')).toBeTruthy();
    expect(screen.getByText('Créez-en un ou importez un fichier.')).toBeTruthy();
  });
});

describe('selection and detail', () => {
  it('shows the selected contact with its notes line by line and keeps it through a search that leaves it out', async () => {
    await opened();
    fireEvent.click(screen.getByText('Jean Dupont'));
    expect(document.querySelector('.contacts-row-selected')?.textContent).toContain('Jean Dupont');
    const labels = [...detail()!.querySelectorAll('dt')].map((dt) => dt.textContent);
    expect(labels).toEqual(['Email', 'Téléphone', 'Notes']);
    expect(screen.getByText((_, node) => node?.className === 'contacts-field-value' && node.textContent === 'ligne 1\nligne 2')).toBeTruthy();

    type('marie');
    expect(detail()?.textContent).toContain('Jean Dupont');
    await take('GET', '/api/v1/contacts?q=marie').answer([]);
    expect(screen.getByText('Aucun contact')).toBeTruthy();
    expect(detail()?.textContent).toContain('Jean Dupont');

    fireEvent.click(screen.getByTitle('Fermer'));
    expect(detail()).toBeNull();
  });

  it('deletes once "Annuler" has run out: the row is hidden meanwhile, a refusal brings it back, a success refreshes keeping the list', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const runOut = () => act(async () => vi.advanceTimersByTime(UNDO_DELAY_MS));
    await opened();
    fireEvent.click(screen.getByText('Jean Dupont'));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    expect(detail()).toBeNull();
    expect(names()).toEqual(['Marie Durand']);
    expect(screen.getByRole('status').textContent).toBe('Contact « Jean Dupont » supprimé' + 'Annuler');
    await runOut();
    await take('DELETE', '/api/v1/contacts/c1').fail(new ApiError(403, 'Droits insuffisants'));
    expect(names()).toEqual(['Jean Dupont', 'Marie Durand']);
    expect(screen.getByRole('alert').textContent).toBe('Contact « Jean Dupont » non supprimé — Droits insuffisants' + '✕');
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByText('Jean Dupont'));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    await runOut();
    await take('DELETE', '/api/v1/contacts/c1').answer(undefined);
    expect(loading()).toBe(false);
    expect(names()).toEqual(['Marie Durand']);
    await take('GET', '/api/v1/contacts').fail(new ApiError(502, 'passerelle'));
    expect(screen.getByText('passerelle')).toBeTruthy();
    expect(names()).toEqual(['Marie Durand']);
  });
});

describe('dialog', () => {
  it('creates with the name as typed, empty texts and empty metadata, without selecting the new contact', async () => {
    await opened();
    fireEvent.click(screen.getByRole('button', { name: 'Nouveau' }));
    expect(screen.getByRole('heading', { name: 'Nouveau contact' })).toBeTruthy();
    expect(document.activeElement).toBe(field('Nom'));
    expect(save().disabled).toBe(true);
    fireEvent.change(field('Nom'), { target: { value: '   ' } });
    expect(save().disabled).toBe(true);
    fireEvent.change(field('Nom'), { target: { value: ' Zoé Bérard ' } });
    expect(save().disabled).toBe(false);
    fireEvent.click(save());

    const post = take('POST', '/api/v1/contacts');
    expect(post.body).toEqual({ display_name: ' Zoé Bérard ', email: '', phone: '', company: '', notes: '', metadata: {} });
    await post.answer(contact('c9', ' Zoé Bérard '));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(detail()).toBeNull();
    expect(loading()).toBe(false);
    await take('GET', '/api/v1/contacts').answer([dupont, durand, contact('c9', ' Zoé Bérard ')]);
    expect(names()).toEqual(['Jean Dupont', 'Marie Durand', ' Zoé Bérard ']);
  });

  it('edits with the metadata sent back unchanged and the detail showing the new values at once', async () => {
    await opened();
    fireEvent.click(screen.getByText('Jean Dupont'));
    fireEvent.click(screen.getByRole('button', { name: 'Modifier' }));
    expect(screen.getByRole('heading', { name: 'Modifier le contact' })).toBeTruthy();
    expect(['Nom', 'Email', 'Téléphone', 'Société', 'Notes'].map((label) => field(label).value)).toEqual([
      'Jean Dupont', 'c1@exemple.test', '06 11', 'ACME', 'ligne 1\nligne 2',
    ]);
    fireEvent.change(field('Téléphone'), { target: { value: '04 78 00 00 00' } });
    fireEvent.change(field('Société'), { target: { value: '' } });
    fireEvent.click(save());

    const put = take('PUT', '/api/v1/contacts/c1');
    expect(put.body).toEqual({
      display_name: 'Jean Dupont', email: 'c1@exemple.test', phone: '04 78 00 00 00', company: '', notes: 'ligne 1\nligne 2',
      metadata: { source: 'crm', n: [1] },
    });
    await put.answer(dupont);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(detail()?.textContent).toContain('04 78 00 00 00');
    expect(detail()?.querySelector('.contacts-detail-company')).toBeNull();
    expect(take('GET', '/api/v1/contacts').method).toBe('GET');
  });

  it('stays open with its values and the refusal after a failed save; the backdrop closes it only while nothing is typed', async () => {
    await opened();
    fireEvent.click(screen.getByRole('button', { name: 'Nouveau' }));
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Nouveau' }));
    fireEvent.change(field('Nom'), { target: { value: 'Anaïs' } });
    fireEvent.change(field('Téléphone'), { target: { value: '0'.repeat(41) } });
    fireEvent.click(save());
    expect(save().disabled).toBe(true);
    await take('POST', '/api/v1/contacts').fail(new ApiError(400, 'Champ « Téléphone » trop long (40 caractères au plus)'));
    expect(field('Nom').value).toBe('Anaïs');
    expect(screen.getByRole('alert').textContent).toBe('Champ « Téléphone » trop long (40 caractères au plus)');
    expect(save().disabled).toBe(false);
    expect(pending).toEqual([]);

    fireEvent.click(screen.getByRole('dialog'));
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(field('Téléphone').value).toBe('0'.repeat(41));
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(vi.mocked(api.post)).toHaveBeenCalledTimes(1);
  });
});

describe('contacts in the search palette', () => {
  it('finds the contacts the directory listed, without asking the service, and opens one in the directory', async () => {
    await opened();
    type('zz');
    await take('GET', '/api/v1/contacts?q=zz').answer([]);
    const groups = await searchPalette('dupont acme');
    expect(pending).toEqual([]);
    const found = groups.find((group) => group.source.kind === 'contacts');
    expect(found?.hits.map((hit) => [hit.title, hit.detail])).toEqual([['Jean Dupont', 'ACME · c1@exemple.test · 06 11']]);
    act(() => found!.hits[0]!.open());
    expect(window.location.hash).toBe('#/contacts');
    expect(detail()?.textContent).toContain('Jean Dupont');
  });
});
