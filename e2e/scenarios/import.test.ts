// Bulk import in the real program against the sandbox: a CSV of contacts with bad lines
// answered line by line, the good contacts stored on the service; a CSV of leases whose
// rows reach the rental views through synchronisation alone; a batch of files with an
// archive refused.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, serverContacts } from '../lib/sandbox.ts';
import { queryInPage, signInThroughView, waitForCounts } from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const nadia = 'nadia.benali@horizon-syndic.test';

const texts = (session: Session, css: string) =>
  session.execute<string[]>(`return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent);`, css);

/** The texts of the elements `css` finds, once there are some; on time-out, what the page shows instead. */
async function shownTexts(session: Session, css: string, what: string): Promise<string[]> {
  try {
    return (await waitFor(async () => {
      const shown = await texts(session, css);
      return shown.length > 0 ? shown : null;
    }, what, 30000))!;
  } catch (failure) {
    const page = await session.execute<string>(`return document.querySelector('.page-frame')?.innerText ?? document.body.innerText;`);
    throw new Error(`${String(failure)}; the page shows: ${page}`);
  }
}

/** Puts files into a chooser as the user's file dialog would: their paths, one per line. */
async function choose(session: Session, chooser: string, paths: string[]): Promise<void> {
  await session.sendKeys(await session.find(chooser), paths.join('\n'));
}

// The few characters of Windows-1252 outside Latin-1 that a French sheet holds.
const BEYOND_LATIN1: Record<string, number> = { '€': 0x80, '’': 0x92, '–': 0x96, 'œ': 0x9c, 'Œ': 0x8c };

/** `text` in Windows-1252, as Excel saves a CSV on a French Windows. */
function windows1252(text: string): Buffer {
  return Buffer.from([...text].map((c) => {
    const byte = BEYOND_LATIN1[c] ?? c.charCodeAt(0);
    if (byte > 0xff) throw new Error(`no Windows-1252 byte for ${c}`);
    return byte;
  }));
}

const csvSection = '[aria-label="Import CSV"]';
const fileSection = '[aria-label="Import de fichiers"]';

/** Imports one CSV of the given kind and answers the report's summary and lines once shown. */
async function importCsv(session: Session, kind: 'contacts' | 'leases', path: string): Promise<{ summary: string; lines: string[] }> {
  await session.click(await session.find(`${csvSection} select option[value="${kind}"]`));
  await choose(session, `${csvSection} input[type=file]`, [path]);
  await session.click(await session.find(`${csvSection} .import-button`));
  const [summary] = await shownTexts(session, `${csvSection} .import-summary`, `the ${kind} report`);
  return { summary: summary!, lines: await texts(session, `${csvSection} .import-errors li`) };
}

describe('import', () => {
  let run: Run;
  let folder: string;
  const stamp = Date.now().toString(36);

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'tavrin-import-'));
    await clearFaults();
    run = await startApp();
    await signInThroughView(run.session, nadia, demoPassword);
    await waitForCounts(run.session, (c) => c.leases > 0, 'leases in the replica', 60000);
    await run.session.click(await waitFor(() => run.session.find('.module-button[title="Import"]'), 'the import module'));
    await waitFor(() => run.session.find(csvSection), 'the import page');
  });

  after(async () => {
    await run?.stop(true);
    rmSync(folder, { recursive: true, force: true });
  });

  it('imports the good contacts of a CSV and answers the bad lines by number', async () => {
    const { session } = run;
    const path = join(folder, 'contacts.csv');
    writeFileSync(path, [
      '\ufeffNom;E-mail;Téléphone;Société',
      `Hélène Garnier;helene.${stamp}@exemple.fr;05 56 11 22 33;"Garnier; Fils"`,
      `;sans.nom.${stamp}@exemple.fr;;`,
      `Yves Tanguy;pas-une-adresse;;`,
      `Odile Marchal;odile.${stamp}@exemple.fr;;`,
      `Hélène Garnier;helene.${stamp}@exemple.fr;05 56 11 22 33;"Garnier; Fils"`,
      '',
    ].join('\r\n'));
    const report = await importCsv(session, 'contacts', path);
    assert.equal(report.summary, '2 ajoutés, 1 ignoré, 2 rejetés sur 5 lignes.');
    assert.deepEqual(report.lines, ['Ligne 3 : Nom manquant', 'Ligne 4 : E-mail invalide : pas-une-adresse']);

    const [helene] = await serverContacts(`helene.${stamp}@exemple.fr`);
    assert.deepEqual([helene?.display_name, helene?.company, helene?.phone], ['Hélène Garnier', 'Garnier; Fils', '05 56 11 22 33']);
    assert.equal((await serverContacts(`odile.${stamp}@exemple.fr`)).length, 1);
    assert.equal((await serverContacts(`sans.nom.${stamp}@exemple.fr`)).length, 0);
  });

  it('reads a CSV as Excel writes it in France, in Windows-1252 with semicolons, and says it converted it', async () => {
    const { session } = run;
    const path = join(folder, 'export-excel.csv');
    writeFileSync(path, windows1252([
      'Nom;Courriel;Société;Notes',
      `Éloïse Lefèvre;eloise.${stamp}@exemple.fr;Cœur & Fils;« dossier complet » – 820 €`,
      `Gaëlle Noël;pas-une-adresse;;`,
      '',
    ].join('\r\n')));
    const report = await importCsv(session, 'contacts', path);
    assert.equal(report.summary, '1 ajouté, 0 ignoré, 1 rejeté sur 2 lignes.');
    assert.deepEqual(report.lines, ['Ligne 3 : E-mail invalide : pas-une-adresse']);
    assert.deepEqual(await texts(session, `${csvSection} .import-note`), ['Fichier converti de Windows-1252 en UTF-8 avant l’envoi.']);
    const [eloise] = await serverContacts(`eloise.${stamp}@exemple.fr`);
    assert.deepEqual([eloise?.display_name, eloise?.company], ['Éloïse Lefèvre', 'Cœur & Fils']);
  });

  it('imports leases that then appear in the rental views through synchronisation', async () => {
    const { session } = run;
    const before = ((await queryInPage(session, 'SELECT count(*) AS n FROM leases')) as { n: number }[])[0]!.n;
    const path = join(folder, 'baux.csv');
    const tenants = [`Romane Import ${stamp}`, `Gaspard Import ${stamp}`];
    writeFileSync(path, [
      'immeuble,lot,locataire,loyer,dépôt,début,fin',
      `Résidence Villa Océane,Apt 9${stamp.slice(-2)},${tenants[0]},"1 180,00",2360,01/02/2026,`,
      `résidence le grand large,Apt 8${stamp.slice(-2)},${tenants[1]},905.5,,2026-03-01,2029-02-28`,
      `Résidence Inconnue,Apt 1,Personne,800,,2026-03-01,`,
    ].join('\n'));
    const report = await importCsv(session, 'leases', path);
    assert.equal(report.summary, '2 ajoutés, 0 ignoré, 1 rejeté sur 3 lignes.');
    assert.deepEqual(report.lines, ['Ligne 4 : Immeuble inconnu : Résidence Inconnue']);

    await session.click(await session.find('.module-button[title="Gestion locative"]'));
    await session.click(await waitFor(() => session.find('.side-panel-link[href="#/rental/leases"]'), 'the leases entry'));
    await waitFor(async () => (await texts(session, '.page-frame-subtitle'))[0]?.startsWith(`${before + 2} baux`), 'the subtitle counting the imported leases', 30000);
    const ids = (await queryInPage(session, `SELECT id, tenant_name FROM leases WHERE tenant_name LIKE '% Import ${stamp}'`)) as { id: string; tenant_name: string }[];
    assert.deepEqual(ids.map((l) => l.tenant_name).sort(), [...tenants].sort());
    for (const lease of ids) {
      // The list draws only the rows in sight: scroll until the imported one is drawn.
      const cells = await waitFor(
        () =>
          session.execute<string[] | null>(
            `const row = document.querySelector('tr[data-lease="' + arguments[0] + '"]');
             if (row) return [...row.cells].map((cell) => cell.textContent);
             const box = document.querySelector('.rental-scroll');
             if (box) {
               box.scrollTop = box.scrollTop + box.clientHeight >= box.scrollHeight ? 0 : box.scrollTop + box.clientHeight;
               box.dispatchEvent(new Event('scroll'));
             }
             return null;`,
            lease.id,
          ),
        `the row of ${lease.tenant_name}`,
        30000,
      );
      assert.equal(cells![0], lease.tenant_name);
    }
  });

  it('sends a batch of files, refuses the archive among them and empties the chooser', async () => {
    const { session } = run;
    await session.click(await session.find('.module-button[title="Import"]'));
    const pdf = join(folder, 'etat-des-lieux.pdf'), zip = join(folder, 'photos.zip');
    writeFileSync(pdf, '%PDF-1.4\n% état des lieux\n');
    writeFileSync(zip, Buffer.from([0x50, 0x4b, 0x03, 0x04, 0, 0, 0, 0]));
    await waitFor(() => session.find(fileSection), 'the import page');
    await choose(session, `${fileSection} input[type=file]`, [pdf, zip]);
    await session.click(await session.find(`${fileSection} .import-button`));
    const [line] = await shownTexts(session, `${fileSection} .import-receipt`, 'the receipt line');
    assert.equal(line, '1 fichier envoyé — analyse antivirus en cours ; refusés : photos.zip (archive refusée).');
    assert.equal(await session.execute<number>(`return document.querySelector(arguments[0]).files.length;`, `${fileSection} input[type=file]`), 0);
  });
});
