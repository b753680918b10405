import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock(import('../../core/api'), async (original) => {
  const actual = await original();
  return { ...actual, api: { ...actual.api, upload: vi.fn() } };
});

const { api, ApiError } = await import('../../core/api');
const { ImportView } = await import('./ImportView');

// Every upload waits until the test answers it.
interface Pending {
  path: string;
  form: FormData;
  answer: (body: unknown) => Promise<void>;
  fail: (error: unknown) => Promise<void>;
  progress: (fraction: number) => void;
}
let pending: Pending[] = [];

function at(index: number): Pending {
  const found = pending[index];
  if (!found) throw new Error(`no upload #${index}; ${pending.length} sent`);
  return found;
}

/** The upload `index` once sent: a CSV file is read before it goes. */
const sentAt = (index: number) => vi.waitFor(() => at(index));

beforeEach(() => {
  vi.clearAllMocks();
  pending = [];
  vi.mocked(api.upload).mockImplementation(
    (path: string, form: FormData, options?: { onProgress?: (fraction: number) => void }) =>
      new Promise((resolve, reject) => {
        pending.push({
          path,
          form,
          answer: (body) => act(async () => resolve(body)),
          fail: (error) => act(async () => reject(error)),
          progress: (fraction) => act(() => options?.onProgress?.(fraction)),
        });
      }),
  );
});

const csvSection = () => within(screen.getByRole('region', { name: 'Import CSV' }));
const fileSection = () => within(screen.getByRole('region', { name: 'Import de fichiers' }));
const choose = (input: HTMLElement, files: File[]) => fireEvent.change(input, { target: { files } });
const csv = new File(['nom\nA\n'], 'contacts.csv', { type: 'text/csv' });
const report = (errors: number) => ({
  inserted: 3, skipped: 1, total: 4 + errors, errors: Array.from({ length: errors }, (_, i) => ({ line: i + 2, reason: 'Nom manquant' })),
});

describe('CSV section', () => {
  it('sends nothing and shows nothing without a file', async () => {
    render(<ImportView />);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
    await act(async () => undefined);
    expect(api.upload).not.toHaveBeenCalled();
    expect(document.querySelector('.import-result, .import-error, .import-receipt')).toBeNull();
  });

  it('sends the file with the chosen kind, shows the report, and can send the same file again at once', async () => {
    render(<ImportView />);
    fireEvent.change(csvSection().getByLabelText('Type de données'), { target: { value: 'leases' } });
    choose(csvSection().getByLabelText('Fichier CSV'), [csv]);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect(csvSection().getByRole('button', { name: 'Import…' })).toHaveProperty('disabled', true);
    const sent = await sentAt(0);
    expect(sent.path).toBe('/api/v1/import/csv');
    expect(sent.form.get('kind')).toBe('leases');
    expect(sent.form.get('file')).toBe(csv);
    await sent.answer(report(11));
    expect(document.querySelector('.import-summary')?.textContent).toBe('3 ajoutés, 1 ignoré, 11 rejetés sur 15 lignes.');
    expect(document.querySelector('.import-count')?.textContent).toBe('3');
    const lines = [...document.querySelectorAll('.import-errors li')].map((li) => li.textContent);
    expect(lines).toHaveLength(11);
    expect(lines.at(-1)).toBe('… +1 autre');
    expect(csvSection().getByText('contacts.csv')).toBeTruthy();

    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect(document.querySelector('.import-result')).toBeNull();
    expect((await sentAt(1)).form.get('file')).toBe(csv);
    await at(1).answer(report(0));
    expect(document.querySelector('.import-summary')?.textContent).toBe('3 ajoutés, 1 ignoré, 0 rejeté sur 4 lignes.');
    expect(document.querySelector('.import-errors')).toBeNull();
  });

  it('shows the service’s message on failure and lets the user retry', async () => {
    render(<ImportView />);
    choose(csvSection().getByLabelText('Fichier CSV'), [csv]);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect((await sentAt(0)).form.get('kind')).toBe('contacts');
    await at(0).fail(new ApiError(400, 'Le fichier est vide'));
    expect(csvSection().getByText('Le fichier est vide').className).toBe('import-error');
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect(csvSection().queryByText('Le fichier est vide')).toBeNull();
    await sentAt(1);
  });
});

describe('what Excel writes in France', () => {
  // "nom;société\nÉloïse;Cœur & Fils\n" in Windows-1252.
  const excel = new File([Uint8Array.from([0x6e, 0x6f, 0x6d, 0x3b, 0x73, 0x6f, 0x63, 0x69, 0xe9, 0x74, 0xe9, 0x0a, 0xc9, 0x6c, 0x6f, 0xef, 0x73, 0x65, 0x3b, 0x43, 0x9c, 0x75, 0x72, 0x20, 0x26, 0x20, 0x46, 0x69, 0x6c, 0x73, 0x0a])], 'export.csv', { type: 'text/csv' });

  it('sends a Windows-1252 file in UTF-8, separators as they were, and says it was converted', async () => {
    render(<ImportView />);
    choose(csvSection().getByLabelText('Fichier CSV'), [excel]);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    const sent = (await sentAt(0)).form.get('file') as File;
    expect(sent.name).toBe('export.csv');
    expect(new TextDecoder('utf-8', { fatal: true }).decode(await sent.arrayBuffer())).toBe('nom;société\nÉloïse;Cœur & Fils\n');
    expect(csvSection().getByText('Fichier converti de Windows-1252 en UTF-8 avant l’envoi.')).toBeTruthy();
    await at(0).answer(report(0));
    expect(csvSection().getByText('Fichier converti de Windows-1252 en UTF-8 avant l’envoi.')).toBeTruthy();
  });

  it('sends a UTF-8 file as chosen, without a word of conversion', async () => {
    render(<ImportView />);
    choose(csvSection().getByLabelText('Fichier CSV'), [csv]);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect((await sentAt(0)).form.get('file')).toBe(csv);
    expect(csvSection().queryByText(/converti/)).toBeNull();
  });

  it('refuses a file that is a text in neither, without sending it', async () => {
    render(<ImportView />);
    choose(csvSection().getByLabelText('Fichier CSV'), [new File([Uint8Array.from([0xff, 0xfe, 0x6e, 0x00, 0x6f, 0x00])], 'unicode.csv')]);
    fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
    expect(await csvSection().findByText('Le fichier n’est ni un texte UTF-8 ni un texte Windows-1252 : enregistrez-le en CSV UTF-8')).toBeTruthy();
    expect(api.upload).not.toHaveBeenCalled();
    expect(csvSection().getByRole('button', { name: 'Importer' })).toHaveProperty('disabled', false);
  });
});

describe('file section', () => {
  const pdf = new File(['%PDF'], 'a.pdf', { type: 'application/pdf' });
  const png = new File(['png'], 'b.png', { type: 'image/png' });

  it('sends each file as a `files` field in order and clears the chooser on success', async () => {
    render(<ImportView />);
    const chooser = fileSection().getByLabelText('Fichiers') as HTMLInputElement;
    choose(chooser, [pdf, png]);
    fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
    expect(fileSection().getByRole('button', { name: 'Envoi…' })).toHaveProperty('disabled', true);
    expect(at(0).path).toBe('/api/v1/import');
    expect(at(0).form.getAll('files')).toEqual([pdf, png]);
    await at(0).answer({ upload_jobs: [{}, {}], message: 'analyse antivirus en cours' });
    expect(fileSection().getByText('2 fichiers envoyés — analyse antivirus en cours.')).toBeTruthy();
    expect(fileSection().getByText('Aucun fichier choisi')).toBeTruthy();
    fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
    expect(pending).toHaveLength(1);
  });

  it('keeps the selection after a failure', async () => {
    render(<ImportView />);
    choose(fileSection().getByLabelText('Fichiers'), [pdf]);
    fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
    await at(0).fail(new ApiError(400, 'Aucun fichier accepté : a.zip (archive refusée)'));
    expect(fileSection().getByText('Aucun fichier accepté : a.zip (archive refusée)')).toBeTruthy();
    fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
    expect(at(1).form.getAll('files')).toEqual([pdf]);
  });
});

describe('file choosers', () => {
  // WebKit's own input would show "Choose File" and "No file chosen".
  it('show French texts, open the hidden input from their button and name the chosen files', () => {
    render(<ImportView />);
    const cases = [
      { section: csvSection(), input: 'Fichier CSV', button: 'Choisir un fichier', files: [csv], names: 'contacts.csv' },
      { section: fileSection(), input: 'Fichiers', button: 'Choisir des fichiers', files: [new File(['x'], 'a.pdf'), new File(['y'], 'b.png')], names: 'a.pdf, b.png' },
    ];
    for (const { section, input, button, files, names } of cases) {
      const native = section.getByLabelText(input) as HTMLInputElement;
      expect(native.hidden).toBe(true);
      expect(section.getByText('Aucun fichier choisi')).toBeTruthy();
      const opened = vi.spyOn(native, 'click');
      fireEvent.click(section.getByRole('button', { name: button }));
      expect(opened).toHaveBeenCalledOnce();
      choose(native, files);
      expect(section.getByText(names)).toBeTruthy();
      expect(section.queryByText('Aucun fichier choisi')).toBeNull();
    }
    expect((csvSection().getByLabelText('Fichier CSV') as HTMLInputElement).accept).toBe('.csv,text/csv');
    expect((fileSection().getByLabelText('Fichiers') as HTMLInputElement).multiple).toBe(true);
  });
});

it('runs both sections at once, each with its own busy mark, error and result', async () => {
  render(<ImportView />);
  choose(csvSection().getByLabelText('Fichier CSV'), [csv]);
  choose(fileSection().getByLabelText('Fichiers'), [new File(['x'], 'x.pdf')]);
  fireEvent.click(csvSection().getByRole('button', { name: 'Importer' }));
  await sentAt(0);
  // The file section stays usable while the CSV import runs.
  expect(fileSection().getByRole('button', { name: 'Envoyer' })).toHaveProperty('disabled', false);
  fireEvent.click(fileSection().getByRole('button', { name: 'Envoyer' }));
  expect(pending.map((p) => p.path)).toEqual(['/api/v1/import/csv', '/api/v1/import']);
  at(0).progress(0.376);
  at(1).progress(0.9);
  expect(csvSection().getByRole('progressbar').textContent).toBe('37\u00a0%');
  expect(fileSection().getByRole('progressbar').textContent).toBe('90\u00a0%');
  await at(1).fail(new ApiError(413, 'Envoi trop volumineux : 50 Mo au maximum'));
  expect(csvSection().getByRole('button', { name: 'Import…' })).toHaveProperty('disabled', true);
  expect(csvSection().queryByText(/trop volumineux/)).toBeNull();
  expect(fileSection().queryByRole('progressbar')).toBeNull();
  await at(0).answer(report(0));
  expect(csvSection().queryByRole('progressbar')).toBeNull();
  expect(fileSection().getByText('Envoi trop volumineux : 50 Mo au maximum')).toBeTruthy();
  expect(csvSection().getByText(/ajoutés/)).toBeTruthy();
  expect(fileSection().queryByText(/ajoutés/)).toBeNull();
});
