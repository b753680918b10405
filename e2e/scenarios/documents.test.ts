// The documents module in the real program against the sandbox: files picked in the
// system's file chooser go up one after the other into the folder shown, a refused file
// stops the rest, a file being scanned is followed by the listing on its own, a download
// opens the default browser, and a delete, once its "Annuler" has run out, reloads the listing.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { apiUrl } from '../lib/deployment.ts';
import { startApp, type Run } from '../lib/harness.ts';
import { addFault, clearFaults, control, demoPassword } from '../lib/sandbox.ts';
import { signInThroughView } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
const stamp = Date.now();

interface Listed { id: string; name: string; folder_path: string; path: string | null; status: string }

/** The service's listing, asked through the program's own API client (so as Claire). */
const listing = (session: Session, query = '') =>
  session.executeAsync<Listed[]>(
    `const done = arguments[arguments.length - 1];
     window.__TAVRIN_AUTOMATION__.api.get('/api/v1/documents' + arguments[0]).then(done, () => done([]));`,
    query,
  );

/** Upload straight through the API: the view is not told, so its panel does not reload. */
const uploadBehindTheView = (session: Session, name: string, folder: string) =>
  session.executeAsync<string>(
    `const done = arguments[arguments.length - 1];
     const form = new FormData();
     form.append('file', new File(['fichier déposé à côté'], arguments[0]), arguments[0]);
     form.append('folder', arguments[1]);
     window.__TAVRIN_AUTOMATION__.api.upload('/api/v1/documents/upload', form).then(() => done('ok'), (e) => done(String(e)));`,
    name,
    folder,
  );

const rowNames = (session: Session) =>
  session.execute<string[]>(`return [...document.querySelectorAll('.documents-row .documents-name')].map((n) => n.textContent);`);
const folderNames = (session: Session) =>
  session.execute<string[]>(`return [...document.querySelectorAll('.documents-folder[data-folder]')].map((b) => b.dataset.folder);`);

async function showFolder(session: Session, folder: string | null): Promise<void> {
  const css = folder === null ? '.documents-folder:not([data-folder])' : `.documents-folder[data-folder="${folder}"]`;
  await session.click(await waitFor(() => session.find(css), `the folder entry ${folder ?? 'Tous les fichiers'}`));
  await waitFor(async () => (await session.findAll('.documents-table, .centred-view')).length > 0, 'the listing');
}

async function choose(session: Session, files: string[]): Promise<void> {
  // A file input takes the paths of the chosen files, one per line.
  await session.sendKeys(await session.find('.documents-picker'), files.join('\n'));
}

const idle = async (session: Session) => (await session.text(await session.find('.documents-upload'))).trim() === 'Importer';

describe('documents', () => {
  let run: Run;
  let dir: string;
  const file = (name: string, content: string | Buffer) => {
    const path = join(dir, name);
    writeFileSync(path, content);
    return path;
  };

  before(async () => {
    await clearFaults();
    await control('POST', '/lifetimes', { scan_seconds: 1 });
    dir = mkdtempSync(join(tmpdir(), 'tavrin-e2e-documents-'));
    run = await startApp();
    await signInThroughView(run.session, claire, demoPassword);
    await waitFor(() => run.session.find('.feed-view'), 'the feed', 30000);
    await run.session.execute(`location.hash = '/documents';`);
    await waitFor(() => run.session.find('.documents-panel'), 'the folder panel', 30000);
  });
  after(async () => {
    await control('DELETE', '/lifetimes').catch(() => undefined);
    await run?.stop(true);
    rmSync(dir, { recursive: true, force: true });
  });

  it('uploads two files into the folder shown, then reloads the listing and the folder panel', async () => {
    const { session } = run;
    await showFolder(session, 'Baux');
    const fresh = `E2E ${stamp}`;
    assert.equal(await uploadBehindTheView(session, `a-cote-${stamp}.txt`, fresh), 'ok');
    assert.ok(!(await folderNames(session)).includes(fresh), 'the panel knows nothing yet');
    const names = [`quittance-${stamp}.txt`, `photo-${stamp}.png`];
    await choose(session, [file(names[0], 'Quittance de loyer'), file(names[1], Buffer.from('89504e470d0a1a0a', 'hex'))]);
    await waitFor(async () => (await rowNames(session)).includes(names[1]), 'the second file in the listing', 30000);
    assert.ok((await rowNames(session)).includes(names[0]));
    await waitFor(async () => (await folderNames(session)).includes(fresh), 'the folder panel reloaded');
    const stored = (await listing(session, '?folder=Baux')).filter((d) => names.includes(d.name));
    assert.deepEqual(stored.map((d) => d.folder_path), ['Baux', 'Baux']);
  });

  it('stops a three-file upload at the refused archive: the first is stored, the third never sent', async () => {
    const { session } = run;
    await showFolder(session, 'Baux');
    const before = await rowNames(session);
    const [first, archive, third] = [`avant-${stamp}.txt`, `lot-${stamp}.zip`, `apres-${stamp}.txt`];
    await choose(session, [file(first, 'premier'), file(archive, Buffer.from('504b030400000000', 'hex')), file(third, 'troisième')]);
    const error = await waitFor(() => session.find('.documents-upload-error'), 'the upload error', 30000);
    assert.match(await session.text(error), /archives ne sont pas acceptées/);
    await waitFor(() => idle(session), '"Importer" again');
    const stored = (await listing(session)).map((d) => d.name);
    assert.ok(stored.includes(first), 'the first file is stored');
    assert.ok(!stored.includes(archive) && !stored.includes(third), 'neither the archive nor the third file');
    assert.deepEqual(await rowNames(session), before, 'the listing is left as it was');
  });

  it('shows how far a long upload has gone, the bytes counted as the program sends them', async () => {
    const { session } = run;
    await showFolder(session, 'Baux');
    // The service reads nothing for a while: the socket's buffers fill, then the send waits.
    await addFault({ service: 'api', path: '/api/v1/documents/upload', kind: 'slow', delay_ms: 2500, times: 1 });
    const name = `plan-${stamp}.pdf`;
    await choose(session, [file(name, Buffer.alloc(24 * 1024 * 1024, 0x25))]);
    const reached = () => session.execute<number | null>(
      `const bar = document.querySelector('.documents-toolbar [role="progressbar"]');
       return bar ? Number(bar.getAttribute('aria-valuenow')) : null;`);
    // The first half is the file read in the page; beyond it, the host's count of bytes sent.
    await waitFor(async () => ((await reached()) ?? 0) > 50, 'bytes sent, as the host counts them', 30000);
    const shown = await session.execute<string>(`return document.querySelector('.documents-toolbar [role="progressbar"]').textContent;`);
    assert.match(shown, /^\d+\u00a0%$/);
    await waitFor(() => idle(session), '"Importer" again', 30000);
    assert.equal(await reached(), null, 'the bar is gone once the upload is over');
    assert.ok((await listing(session, '?folder=Baux')).some((d) => d.name === name), 'the file is stored');
  });

  it('follows a new file’s scan by itself: its French status while it runs, then its actions', async () => {
    const { session } = run;
    await control('POST', '/lifetimes', { scan_seconds: 5 });
    try {
      await showFolder(session, 'Baux');
      const name = `suivi-${stamp}.txt`;
      const row = () =>
        session.execute<{ status: string | null; actions: boolean } | null>(
          `const row = [...document.querySelectorAll('.documents-row')].find((r) => r.querySelector('.documents-name')?.textContent === arguments[0]);
           return row ? { status: row.querySelector('.documents-status')?.textContent ?? null, actions: row.querySelector('.documents-download') !== null } : null;`,
          name,
        );
      await choose(session, [file(name, 'Relevé suivi pendant son analyse')]);
      const scanning = await waitFor(async () => ((await row())?.status ? row() : null), 'the file being scanned', 30000);
      assert.equal(scanning!.status, 'Analyse en cours…');
      // Nothing is pressed: the listing asks again by itself until the scan is over.
      await waitFor(async () => (await row())?.actions === true, 'its actions once the scan is over', 30000);
    } finally {
      await control('POST', '/lifetimes', { scan_seconds: 1 });
    }
  });

  it('opens a download in the default browser and deletes a file', async () => {
    const { session } = run;
    const name = `avant-${stamp}.txt`;
    // Reloading the folder shows the file once its scan is over, with its actions.
    const target = await waitFor(async () => {
      await showFolder(session, null);
      await showFolder(session, 'Baux');
      return (await listing(session, '?folder=Baux')).find((d) => d.name === name && d.path !== null) ?? null;
    }, 'the scanned file', 30000);
    // The view may have read the folder just before the scan ended: read it once more.
    await showFolder(session, null);
    await showFolder(session, 'Baux');
    const row = `.documents-row[data-document="${target!.id}"]`;
    await session.click(await waitFor(() => session.find(`${row} .documents-download`), 'its download button'));
    const opened = await waitFor(() => Promise.resolve(run.openedUrls().find((url) => url.includes(`/files/${target!.id}`))), 'the link in the browser');
    assert.match(opened!, new RegExp(`^${apiUrl.replace(/\./g, '\\.')}/files/${target!.id}\\?expires=\\d+&signature=[0-9a-f]+$`));

    await session.click(await session.find(`${row} .documents-delete`));
    await waitFor(async () => (await session.findAll(row)).length === 0, 'the row hidden');
    // The deletion leaves once its "Annuler" has run out, and the listing reloads.
    await waitFor(async () => !(await listing(session)).some((d) => d.id === target!.id), 'deleted on the service', 20000);
    await waitFor(async () => (await session.findAll(row)).length === 0 && (await session.findAll('.documents-table')).length > 0, 'the row gone after the reload');
  });
});
