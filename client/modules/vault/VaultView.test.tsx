import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn(), post: vi.fn(), del: vi.fn() } };
});

const { api, ApiError, setBearerToken } = await import('../../core/api');
const { Icon, UNDO_DELAY_MS } = await import('../../core/views');
const { VaultView } = await import('./VaultView');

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

const LIST = '/api/v1/vault/secrets';
const entry = (name: string, logical: string, category = '', description = '') => ({ name, logical_name: logical, category, description, folder: '' });
const banque = entry('s-1', 'Banque / pro', 'Banque', 'Virements des propriétaires');
const wifi = entry('s-2', 'wi-fi agence', '', '');
const edf = entry('s-3', 'EDF', 'Fournisseur', '');
const banquePath = '/api/v1/vault/secrets/Banque%20%2F%20pro';
const secret = { url: 'https://banque.test', username: '', password: 'p@ss w0rd' };

const type = (text: string) => fireEvent.change(screen.getByPlaceholderText('Rechercher…'), { target: { value: text } });
const rows = () => [...document.querySelectorAll('.vault-row')].map((r) => r.textContent);
const detail = () => document.querySelector('.vault-detail');
const placeholder = () => screen.queryByText('Sélectionnez un identifiant') !== null;
const values = () => [...document.querySelectorAll('.vault-field-value')].map((v) => v.textContent);
const box = (label: string) => document.querySelector(`.vault-field[data-field="${label}"]`)!;
const copyButton = (label: string) => box(label).querySelector('.vault-copy')!;
const iconOf = (button: Element) => button.querySelector('[data-icon]')?.getAttribute('data-icon');
const copy = (label: string) => fireEvent.click(copyButton(label));
const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const save = () => screen.getByRole('button', { name: 'Enregistrer' }) as HTMLButtonElement;

// The clipboard as WebKit offers it: a write takes an item whose text may come later.
class FakeClipboardItem {
  constructor(readonly parts: Record<string, Promise<Blob>>) {}
}
let copied: string[];
let refuse: boolean;
const write = vi.fn(async ([item]: FakeClipboardItem[]) => {
  const text = await (await item!.parts['text/plain']!).text();
  if (refuse) throw new DOMException('denied', 'NotAllowedError');
  copied.push(text);
});

async function opened(list = [banque, wifi, edf]) {
  const view = render(<VaultView />);
  await take('GET', LIST).answer({ secrets: list });
  return view;
}

beforeAll(async () => {
  // Icons draw from chunks loaded on first use; once loaded they draw at once, which the
  // tests below rely on to read a button's icon.
  const names = ['key-round', 'trash-2', 'copy', 'check', 'eye', 'eye-off', 'search', 'plus'];
  const { unmount } = render(<>{names.map((n) => <Icon key={n} name={n} />)}</>);
  await waitFor(() => expect(document.querySelectorAll('svg[data-icon]')).toHaveLength(names.length), { timeout: 5000 });
  unmount();
});

beforeEach(() => {
  // Removals go under the session signed in when they are asked for.
  setBearerToken('session-token');
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.get).mockImplementation(held('GET') as typeof api.get);
  vi.mocked(api.post).mockImplementation(held('POST') as typeof api.post);
  vi.mocked(api.del).mockImplementation(held('DELETE') as typeof api.del);
  copied = [];
  refuse = false;
  vi.stubGlobal('ClipboardItem', FakeClipboardItem);
  Object.defineProperty(navigator, 'clipboard', { value: { write }, configurable: true });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the list', () => {
  it('loads once, lists in natural French order with "Identifiant" for an empty category, and drops a late answer', async () => {
    const { unmount } = render(<VaultView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    expect(placeholder()).toBe(true);
    await take('GET', LIST).answer({ secrets: [wifi, banque] });
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(rows()).toEqual(['Banque / proBanque', 'wi-fi agenceIdentifiant']);
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByText('Banque / pro'));
    expect(document.querySelector('.vault-row-selected')?.textContent).toContain('Banque / pro');
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    // Leaving sends the waiting deletion at once, and nothing reloads for a view that is gone.
    unmount();
    await take('DELETE', '/api/v1/vault/secrets/s-1').answer(undefined);
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);
  });

  it('shows "Coffre vide" for an empty vault, and a failed list as the error view with its retry, the bar still usable', async () => {
    const { unmount } = await opened([]);
    expect(screen.getByText('Coffre vide')).toBeTruthy();
    expect(screen.getByText('Ajoutez un identifiant.')).toBeTruthy();
    unmount();

    render(<VaultView />);
    await take('GET', LIST).fail(new ApiError(503, 'Coffre-fort momentanément indisponible'));
    expect(screen.getByText('Coffre-fort momentanément indisponible')).toBeTruthy();
    expect(screen.queryByText('Chargement…')).toBeNull();
    fireEvent.click(screen.getByTitle('Nouvel identifiant'));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    await take('GET', LIST).answer({ secrets: [edf] });
    expect(rows()).toEqual(['EDFFournisseur']);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('says a refusal for the role once, without "Réessayer", and disables what it would refuse with the reason as tooltip', async () => {
    render(<VaultView />);
    const reason = 'Accès au coffre-fort refusé : votre rôle ne le permet pas';
    await take('GET', LIST).fail(new ApiError(403, reason));
    expect(screen.getByRole('alert').textContent).toBe(reason);
    expect(screen.queryByText('Chargement impossible')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Réessayer' })).toBeNull();
    const add = screen.getByRole('button', { name: 'Nouvel identifiant' }) as HTMLButtonElement;
    expect([add.disabled, add.title]).toEqual([true, reason]);
    fireEvent.click(add);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect((screen.getByRole('searchbox') as HTMLInputElement).disabled).toBe(true);
  });
});

describe('search and selection', () => {
  it('finds in any case and in the description; hiding the selected entry shows the placeholder and the entry comes back afresh', async () => {
    await opened();
    type('BANQUE');
    expect(rows()).toEqual(['Banque / proBanque']);
    type('propriétaires');
    expect(rows()).toEqual(['Banque / proBanque']);
    type('xyz');
    expect(rows()).toEqual([]);
    expect(screen.queryByText('Coffre vide')).toBeNull();
    type('');

    fireEvent.click(screen.getByText('Banque / pro'));
    copy('URL');
    await take('GET', banquePath).answer(secret);
    expect(values()).toEqual(['https://banque.test', '—', '••••••••••']);

    type('wi');
    expect(detail()).toBeNull();
    expect(placeholder()).toBe(true);
    expect(rows()).toEqual(['wi-fi agenceIdentifiant']);
    type('');
    expect(detail()?.textContent).toContain('Virements des propriétaires');
    expect(document.querySelector('.vault-row-selected')?.textContent).toContain('Banque / pro');
    expect(values()).toEqual(['••••••••', '••••••••', '••••••••']);
    copy('URL');
    await take('GET', banquePath).answer(secret);
    expect(vi.mocked(api.get).mock.calls.filter(([path]) => path === banquePath)).toHaveLength(2);

    // Another entry gets a pane of its own.
    fireEvent.click(screen.getByText('EDF'));
    expect(values()).toEqual(['••••••••', '••••••••', '••••••••']);
    expect(box('Mot de passe').querySelector('.vault-eye')).toBeNull();
    copy('Identifiant');
    await take('GET', '/api/v1/vault/secrets/EDF').answer({ url: '', username: 'compta', password: '' });
    expect(copied).toEqual(['https://banque.test', 'https://banque.test', 'compta']);
  });
});

describe('copy', () => {
  it('reads the secret part once, copies the value, shows the check for 1200 ms and then the eye', async () => {
    await opened();
    fireEvent.click(screen.getByText('Banque / pro'));
    expect(box('Mot de passe').querySelector('.vault-eye')).toBeNull();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    copy('URL');
    // The write starts within the click, before the read answers.
    expect(write).toHaveBeenCalledTimes(1);
    expect(values()).toEqual(['…', '…', '…']);
    await take('GET', banquePath).answer(secret);
    expect(copied).toEqual(['https://banque.test']);
    expect(values()).toEqual(['https://banque.test', '—', '••••••••••']);
    expect(document.querySelector('.vault-field-clear')?.textContent).toBe('https://banque.test');
    expect(iconOf(copyButton('URL'))).toBe('check');
    act(() => vi.advanceTimersByTime(1199));
    expect(iconOf(copyButton('URL'))).toBe('check');
    act(() => vi.advanceTimersByTime(1));
    expect(iconOf(copyButton('URL'))).toBe('copy');

    const eye = box('Mot de passe').querySelector('.vault-eye')!;
    expect([eye.getAttribute('title'), iconOf(eye)]).toEqual(['Afficher', 'eye']);
    fireEvent.click(eye);
    expect(values()[2]).toBe('p@ss w0rd');
    expect([eye.getAttribute('title'), iconOf(eye)]).toEqual(['Afficher', 'eye-off']);

    copy('Mot de passe');
    await act(async () => undefined);
    expect(copied).toEqual(['https://banque.test', 'p@ss w0rd']);
    // The empty user name copies nothing and shows no check mark.
    copy('Identifiant');
    await act(async () => undefined);
    expect(copied).toHaveLength(2);
    expect(iconOf(copyButton('Identifiant'))).toBe('copy');
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(2);
  });

  it('shows a failed read above the fields, copies nothing, and reads again on the next copy; a copy during a read sends a second read', async () => {
    await opened();
    fireEvent.click(screen.getByText('Banque / pro'));
    copy('Mot de passe');
    await take('GET', banquePath).fail(new ApiError(403, 'Accès au coffre-fort refusé : votre rôle ne le permet pas'));
    expect(document.querySelector('.vault-detail-error')?.textContent).toBe('Accès au coffre-fort refusé : votre rôle ne le permet pas');
    expect(values()).toEqual(['••••••••', '••••••••', '••••••••']);

    copy('URL');
    expect(document.querySelector('.vault-detail-error')).toBeNull();
    await take('GET', banquePath).fail(new TypeError('Failed to fetch'));
    expect(document.querySelector('.vault-detail-error')?.textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
    expect(copied).toEqual([]);

    copy('URL');
    copy('Mot de passe');
    expect(vi.mocked(api.get).mock.calls.filter(([path]) => path === banquePath)).toHaveLength(4);
    await take('GET', banquePath).answer(secret);
    await take('GET', banquePath).answer({ ...secret, password: 'second' });
    expect(copied).toEqual(['https://banque.test', 'second']);
  });

  it('ignores a refused clipboard write', async () => {
    await opened();
    fireEvent.click(screen.getByText('Banque / pro'));
    refuse = true;
    copy('URL');
    await take('GET', banquePath).answer(secret);
    expect(iconOf(copyButton('URL'))).toBe('copy');
    expect(values()[0]).toBe('https://banque.test');
  });
});

describe('create and delete', () => {
  it('creates with the texts as typed and an empty folder, one call at a time; a refusal shows in the dialog, a success closes and reloads keeping the list', async () => {
    await opened();
    fireEvent.click(screen.getByTitle('Nouvel identifiant'));
    expect(screen.getByRole('heading', { name: 'Nouvel identifiant' })).toBeTruthy();
    expect(document.activeElement).toBe(input('Nom'));
    expect(input('Mot de passe').type).toBe('password');
    expect(save().disabled).toBe(true);
    fireEvent.change(input('Nom'), { target: { value: '   ' } });
    expect(save().disabled).toBe(true);
    fireEvent.change(input('Nom'), { target: { value: ' Extranet ' } });
    fireEvent.change(input('Mot de passe'), { target: { value: 'x1' } });
    fireEvent.change(input('Description'), { target: { value: 'notes' } });
    fireEvent.click(save());
    fireEvent.click(save());

    const first = take('POST', LIST);
    expect(pending.filter((p) => p.method === 'POST')).toHaveLength(0);
    expect(first.body).toEqual({ name: ' Extranet ', category: '', url: '', username: '', password: 'x1', description: 'notes', folder: '' });
    await first.fail(new ApiError(409, 'Un identifiant porte déjà ce nom'));
    expect(input('Nom').value).toBe(' Extranet ');
    expect(input('Mot de passe').value).toBe('x1');
    expect(screen.getByRole('alert').textContent).toBe('Un identifiant porte déjà ce nom');
    fireEvent.click(save());
    expect(screen.queryByRole('alert')).toBeNull();
    await take('POST', LIST).answer({});
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(rows()).toHaveLength(3);
    await take('GET', LIST).answer({ secrets: [banque, wifi, edf, entry('s-9', ' Extranet ')] });
    expect(rows()).toHaveLength(4);
  });

  it('closes from "Annuler", and from the backdrop only while nothing is typed; a click inside keeps it', async () => {
    await opened();
    fireEvent.click(screen.getByTitle('Nouvel identifiant'));
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByTitle('Nouvel identifiant'));
    fireEvent.change(input('Nom'), { target: { value: 'A' } });
    fireEvent.click(screen.getByRole('dialog'));
    fireEvent.click(document.querySelector('.dialog-backdrop')!);
    expect(input('Nom').value).toBe('A');
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByTitle('Nouvel identifiant'));
    expect(input('Nom').value).toBe('');
    expect(vi.mocked(api.post)).not.toHaveBeenCalled();
  });

  it('deletes by storage name once "Annuler" has run out: a refusal shows and the entry comes back; a success reloads, and a failed reload keeps the rows selectable', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const runOut = () => act(async () => vi.advanceTimersByTime(UNDO_DELAY_MS));
    await opened();
    fireEvent.click(screen.getByText('wi-fi agence'));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    expect(rows()).toHaveLength(2);
    expect(detail()).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('Identifiant « wi-fi agence » supprimé' + 'Annuler');
    expect(pending.filter((p) => p.method === 'DELETE')).toHaveLength(0);
    await runOut();
    await take('DELETE', '/api/v1/vault/secrets/s-2').fail(new ApiError(500, 'non'));
    expect(rows()).toHaveLength(3);
    expect(screen.getByRole('alert').textContent).toBe('Identifiant « wi-fi agence » non supprimé — non' + '✕');
    expect(vi.mocked(api.get)).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByText('wi-fi agence'));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    await runOut();
    expect(pending.filter((p) => p.method === 'DELETE')).toHaveLength(0);
    expect(rows()).toHaveLength(3);

    fireEvent.click(screen.getByText('wi-fi agence'));
    fireEvent.click(screen.getByRole('button', { name: 'Supprimer' }));
    await runOut();
    await take('DELETE', '/api/v1/vault/secrets/s-2').answer(undefined);
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(rows()).toHaveLength(2);
    await take('GET', LIST).fail(new ApiError(502, 'passerelle'));
    expect(screen.getByText('passerelle')).toBeTruthy();
    expect(rows()).toHaveLength(2);
    fireEvent.click(screen.getByText('EDF'));
    expect(detail()?.textContent).toContain('Fournisseur');
  });

  it('draws only the rows in sight of 10 000 entries; the selection and the focus survive their row scrolling away and back', async () => {
    const many = Array.from({ length: 10_000 }, (_, i) => entry(`s${i}`, `Compte ${i}`, 'Banque'));
    await opened(many);
    expect(rows().length).toBeLessThan(60);
    const first = () => document.querySelector<HTMLElement>('[data-row="1"]')!;
    fireEvent.click(first());
    act(() => first().focus());
    const list = document.querySelector('.vault-list')!;
    const scrollTo = (top: number) => {
      list.scrollTop = top;
      fireEvent.scroll(list);
    };
    scrollTo(8000 * 46);
    expect(rows().some((r) => r?.startsWith('Compte 8000'))).toBe(true);
    expect(rows().length).toBeLessThan(60);
    expect(document.activeElement).toBe(first());
    // Away from the rows, the focused one goes; back in sight, it is still the selected one.
    act(() => screen.getByPlaceholderText('Rechercher…').focus());
    expect(rows().some((r) => r?.startsWith('Compte 1Banque'))).toBe(false);
    scrollTo(0);
    expect(document.querySelector('.vault-row-selected')?.textContent).toBe('Compte 1Banque');
    expect(detail()?.textContent).toContain('Compte 1');
  });
});
