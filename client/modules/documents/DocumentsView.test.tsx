import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, get: vi.fn(), upload: vi.fn(), del: vi.fn() } };
});

const { api, ApiError, setBearerToken } = await import('../../core/api');
const { apiUrl } = await import('../../core/config');
const { UNDO_DELAY_MS } = await import('../../core/views');
const { DocumentsView } = await import('./DocumentsView');
const { FolderPanel } = await import('./FolderPanel');
const state = await import('./state');

interface Deferred {
  resolve: (value: unknown) => void;
  reject: (failure: unknown) => void;
}

// Each API call waits until the test answers it.
type UploadOptions = { onProgress?: (fraction: number) => void };
let pending: { path: string; answer: Deferred; form?: FormData; options?: UploadOptions }[] = [];
function waiting(path: string, form?: FormData, options?: UploadOptions): Promise<never> {
  return new Promise((resolve, reject) =>
    pending.push({ path, form, options, answer: { resolve: resolve as (v: unknown) => void, reject } }),
  );
}
const calls = (prefix: string) => pending.filter((p) => p.path.startsWith(prefix));
const last = (prefix: string) => calls(prefix).at(-1)!;
const answer = (call: { answer: Deferred }, value: unknown) => act(async () => call.answer.resolve(value));
const fail = (call: { answer: Deferred }, failure: unknown) => act(async () => call.answer.reject(failure));

const doc = (id: string, fields: Record<string, unknown> = {}) => ({
  id, name: `${id}.pdf`, content_type: 'application/pdf', folder_path: 'Baux', size_bytes: 2048,
  updated_at: '2026-02-03T12:00:00.000Z', path: `t/${id}`, status: 'CLEAN', ...fields,
});

function choose(names: string[]) {
  const input = document.querySelector('.documents-picker') as HTMLInputElement;
  const files = names.map((name) => new File([name], name));
  Object.defineProperty(input, 'files', { value: files, configurable: true });
  fireEvent.change(input);
  return input;
}

const uploadButton = () => document.querySelector('.documents-upload') as HTMLButtonElement;
const rowButton = (id: string, cls: string) => document.querySelector(`[data-document="${id}"] .${cls}`) as HTMLButtonElement;
const listingRequests = () =>
  vi.mocked(api.get).mock.calls.filter(([path]) => path === '/api/v1/documents' || path.startsWith('/api/v1/documents?folder=')).length;

beforeEach(() => {
  // Removals go under the session signed in when they are asked for.
  setBearerToken('session-token');
  pending = [];
  state.selectFolder(state.ALL_FOLDERS);
  vi.mocked(api.get).mockImplementation((path) => waiting(path));
  vi.mocked(api.del).mockImplementation((path) => waiting(path));
  vi.mocked(api.upload).mockImplementation((path, form, options) => waiting(path, form, options));
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('documents view', () => {
  it('shows each listing state: loading, failure, empty, rows with their folder, size, date and actions', async () => {
    render(<DocumentsView />);
    expect(screen.getByText('Chargement…')).toBeTruthy();
    await fail(last('/api/v1/documents'), new ApiError(503, 'Service indisponible'));
    expect(screen.getByRole('alert').textContent).toContain('Service indisponible');
    const lists = listingRequests();
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(listingRequests()).toBe(lists + 1);
    await fail(last('/api/v1/documents'), new ApiError(503, 'Service indisponible'));

    fireEvent.click(screen.getByRole('button', { name: 'Actualiser' }));
    await answer(last('/api/v1/documents'), []);
    expect(screen.getByText('Aucun document')).toBeTruthy();
    expect(screen.getByText('Importez un fichier pour commencer.')).toBeTruthy();

    act(() => state.bumpDocuments());
    await answer(last('/api/v1/documents'), [doc('a'), doc('b', { folder_path: '', path: null, status: 'PENDING', size_bytes: 1536 })]);
    const cells = (id: string) => [...document.querySelectorAll(`[data-document="${id}"] td`)].map((td) => td.textContent);
    expect(cells('a')).toEqual(['a.pdf', 'Baux', '2 Ko', '03/02/2026', '']);
    expect(cells('b')).toEqual(['b.pdf', '—', '2 Ko', '03/02/2026', 'Analyse en cours…']);
    expect(rowButton('a', 'documents-download')).toBeTruthy();
    expect(document.querySelector('[data-document="b"] button')).toBeNull();
  });

  it('drops a listing answer that arrives after a newer request started', async () => {
    render(<DocumentsView />);
    act(() => state.selectFolder('Baux'));
    expect(last('/api/v1/documents').path).toBe('/api/v1/documents?folder=Baux');
    act(() => state.selectFolder('États des lieux'));
    expect(last('/api/v1/documents').path).toBe(`/api/v1/documents?folder=${encodeURIComponent('États des lieux')}`);
    await answer(last('/api/v1/documents'), [doc('new')]);
    await answer(calls('/api/v1/documents')[1]!, [doc('old')]);
    expect(document.querySelector('[data-document="old"]')).toBeNull();
    expect(document.querySelector('[data-document="new"]')).toBeTruthy();
  });

  it('sends the files one after the other, then reloads the listing and the folders', async () => {
    render(
      <>
        <FolderPanel />
        <DocumentsView />
      </>,
    );
    await answer(last('/api/v1/documents/folders'), ['Baux']);
    act(() => state.selectFolder('Baux'));
    await answer(last('/api/v1/documents?'), []);
    const lists = listingRequests();
    const input = choose(['un.pdf', 'deux.pdf']);
    expect(uploadButton().textContent).toBe('Envoi…');
    expect(uploadButton().disabled).toBe(true);
    expect(calls('/api/v1/documents/upload')).toHaveLength(1); // the second waits for the first
    const first = last('/api/v1/documents/upload').form!;
    expect((first.get('file') as File).name).toBe('un.pdf');
    expect(first.get('folder')).toBe('Baux');
    // Progress over the batch, each file weighing its size (6 and 8 bytes here).
    const progress = () => screen.getByRole('progressbar').textContent;
    expect(progress()).toBe('0\u00a0%');
    act(() => last('/api/v1/documents/upload').options!.onProgress!(0.5));
    expect(progress()).toBe('21\u00a0%');
    await answer(last('/api/v1/documents/upload'), { id: 'x' });
    expect(calls('/api/v1/documents/upload')).toHaveLength(2);
    act(() => last('/api/v1/documents/upload').options!.onProgress!(0.5));
    expect(progress()).toBe('71\u00a0%');
    await answer(last('/api/v1/documents/upload'), { id: 'y' });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(listingRequests()).toBe(lists + 1);
    await answer(last('/api/v1/documents/folders'), ['Baux', 'Nouveau']);
    expect(document.querySelector('[data-folder="Nouveau"]')).toBeTruthy();
    expect(uploadButton().textContent).toBe('Importer');
    expect(input.value).toBe('');
  });

  it('stops at the first refused file: the third is never sent, nothing reloads, the error shows', async () => {
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [doc('a')]);
    const gets = vi.mocked(api.get).mock.calls.length;
    choose(['un.pdf', 'photos.zip', 'trois.pdf']);
    expect(last('/api/v1/documents/upload').form!.has('folder')).toBe(false); // "all" sends no folder
    await answer(last('/api/v1/documents/upload'), {});
    await fail(last('/api/v1/documents/upload'), new ApiError(415, 'Les archives ne sont pas acceptées'));
    expect(calls('/api/v1/documents/upload')).toHaveLength(2);
    expect(vi.mocked(api.get).mock.calls.length).toBe(gets);
    expect(screen.getByRole('alert').textContent).toBe('Les archives ne sont pas acceptées');
    expect(uploadButton().disabled).toBe(false);
    expect(document.querySelector('[data-document="a"]')).toBeTruthy();

    choose(['quatre.pdf']);
    expect(screen.queryByRole('alert')).toBeNull(); // cleared by the next upload
    await fail(last('/api/v1/documents/upload'), new TypeError('Load failed'));
    expect(screen.getByRole('alert').textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
  });

  it('disables only the running download of its own row and shows its refusal there, in French', async () => {
    const opened = vi.fn();
    vi.stubGlobal('open', opened);
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [doc('a'), doc('b')]);
    fireEvent.click(rowButton('a', 'documents-download'));
    expect(last('/api/v1/documents/download').path).toBe('/api/v1/documents/download?key=t%2Fa');
    expect([rowButton('a', 'documents-download').disabled, rowButton('b', 'documents-download').disabled]).toEqual([true, false]);
    fireEvent.click(rowButton('b', 'documents-download'));
    await fail(last('/api/v1/documents/download?key=t%2Fb'), new ApiError(409, 'Analyse antivirus en cours : réessayez dans quelques secondes'));
    expect(screen.getByRole('alert').textContent).toBe('Analyse antivirus en cours : réessayez dans quelques secondes');
    expect(screen.getByRole('alert').closest('[data-document]')?.getAttribute('data-document')).toBe('b');
    await fail(calls('/api/v1/documents/download?key=t%2Fa')[0]!, new TypeError('Failed to fetch'));
    expect(document.querySelector('[data-document="a"] [role="alert"]')?.textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
    expect(rowButton('a', 'documents-download').disabled).toBe(false);
    expect(opened).not.toHaveBeenCalled();
  });

  it('deletes once "Annuler" has run out, then reloads; a refusal brings the row back with its reason', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const runOut = () => act(async () => vi.advanceTimersByTime(UNDO_DELAY_MS));
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [doc('a'), doc('b')]);
    const lists = listingRequests();
    fireEvent.click(rowButton('b', 'documents-delete'));
    expect(document.querySelector('[data-document="b"]')).toBeNull();
    expect(screen.getByRole('status').textContent).toBe('Document « b.pdf » supprimé' + 'Annuler');
    await runOut();
    await fail(last('/api/v1/documents?key'), new ApiError(403, 'Droits insuffisants'));
    expect(document.querySelector('[data-document="b"]')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Document « b.pdf » non supprimé — Droits insuffisants' + '✕');
    expect(listingRequests()).toBe(lists);

    fireEvent.click(rowButton('b', 'documents-delete'));
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    await runOut();
    expect(calls('/api/v1/documents?key')).toHaveLength(1);
    expect(document.querySelector('[data-document="b"]')).toBeTruthy();

    fireEvent.click(rowButton('b', 'documents-delete'));
    await runOut();
    expect(last('/api/v1/documents?key').path).toBe('/api/v1/documents?key=t%2Fb');
    await answer(last('/api/v1/documents?key'), undefined);
    expect(listingRequests()).toBe(lists + 1);
    expect(screen.getByText('Chargement…')).toBeTruthy();
  });

  it('says when the folder list failed, keeps the folders it had and asks again on "Réessayer"', async () => {
    render(<FolderPanel />);
    await answer(last('/api/v1/documents/folders'), ['Baux']);
    act(() => state.bumpDocuments());
    await fail(last('/api/v1/documents/folders'), new TypeError('Failed to fetch'));
    expect(document.querySelector('[data-folder="Baux"]')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('Dossiers non chargés' + 'Réessayer');
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    await answer(last('/api/v1/documents/folders'), ['Baux', 'Factures']);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(document.querySelector('[data-folder="Factures"]')).toBeTruthy();
  });

  it('draws only the rows in sight of a folder of 10 000 files, and keeps the focused row while it scrolls away', async () => {
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), Array.from({ length: 10_000 }, (_, i) => doc(`d${i}`)));
    const drawn = () => [...document.querySelectorAll<HTMLElement>('[data-document]')].map((row) => row.dataset.document);
    expect(drawn().length).toBeLessThan(60);
    expect(drawn()[0]).toBe('d0');

    act(() => rowButton('d1', 'documents-download').focus());
    const box = document.querySelector('.documents-scroll')!;
    box.scrollTop = 6000 * 36;
    fireEvent.scroll(box);
    expect(drawn()).toContain('d6000');
    expect(drawn()).not.toContain('d100');
    expect(drawn().length).toBeLessThan(60);
    expect(document.activeElement).toBe(rowButton('d1', 'documents-download'));
  });
});

describe('a file being scanned', () => {
  afterEach(() => vi.useRealTimers());
  const scanning = (id: string) => doc(id, { path: null, status: 'PENDING' });
  const cell = (id: string) => document.querySelector(`[data-document="${id}"] .documents-row-end`)?.textContent;
  const wait = (ms: number) => act(async () => vi.advanceTimersByTime(ms));

  it('refreshes the listing by itself, less and less often, keeping the rows, until the scan ends', async () => {
    vi.useFakeTimers();
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [doc('a'), scanning('b')]);
    const first = listingRequests();
    await wait(1_999);
    expect(listingRequests()).toBe(first);
    await wait(1);
    expect(listingRequests()).toBe(first + 1);
    expect(screen.queryByText('Chargement…')).toBeNull();
    expect(cell('b')).toBe('Analyse en cours…');

    // Still scanning: next ask 4 s later; a failed ask keeps the rows and waits longer still.
    await answer(last('/api/v1/documents'), [doc('a'), scanning('b')]);
    await wait(3_999);
    expect(listingRequests()).toBe(first + 1);
    await wait(1);
    expect(listingRequests()).toBe(first + 2);
    await fail(last('/api/v1/documents'), new TypeError('Failed to fetch'));
    expect(cell('b')).toBe('Analyse en cours…');
    await wait(8_000);
    expect(listingRequests()).toBe(first + 3);

    await answer(last('/api/v1/documents'), [doc('a'), doc('b')]);
    expect(rowButton('b', 'documents-download')).toBeTruthy();
    await wait(600_000);
    expect(listingRequests()).toBe(first + 3);
  });

  it('stops asking when the view closes, and after its last refresh', async () => {
    vi.useFakeTimers();
    const view = render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [scanning('b')]);
    const before = listingRequests();
    view.unmount();
    await wait(600_000);
    expect(listingRequests()).toBe(before);

    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [scanning('b')]);
    for (let i = 0; i < 20; i++) {
      await wait(30_000);
      const open = pending.filter((p) => p.path === '/api/v1/documents').at(-1)!;
      await answer(open, [scanning('b')]);
    }
    // The first request of the second view and its twelve refreshes, then none.
    expect(listingRequests()).toBe(before + 1 + 12);
  });
});

describe('download links', () => {
  it.each([
    ['another site', 'https://example.com/a.pdf'],
    ['mail', 'mailto:someone@example.com'],
    ['a loopback port', 'http://127.0.0.1:1/a.pdf'],
  ])('refuses a link to %s in its row and opens nothing', async (_, link) => {
    const opened = vi.fn();
    vi.stubGlobal('open', opened);
    render(<DocumentsView />);
    await answer(last('/api/v1/documents'), [doc('a'), doc('b')]);
    fireEvent.click(rowButton('a', 'documents-download'));
    await answer(last('/api/v1/documents/download'), { url: link });
    expect(opened).not.toHaveBeenCalled();
    expect(screen.getByRole('alert').textContent).toBe('Lien de téléchargement refusé : il ne mène pas au service');
    expect(screen.getByRole('alert').closest('[data-document]')?.getAttribute('data-document')).toBe('a');
    expect(rowButton('a', 'documents-download').disabled).toBe(false);

    // The next download of the row starts without the old refusal.
    fireEvent.click(rowButton('a', 'documents-download'));
    expect(screen.queryByRole('alert')).toBeNull();
    await answer(last('/api/v1/documents/download'), { url: `${apiUrl}/files/a` });
    expect(opened).toHaveBeenCalledExactlyOnceWith(`${apiUrl}/files/a`, '_blank');
  });
});
