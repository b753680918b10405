import { describe, expect, it } from 'vitest';
import { readReceipt, readReport } from './answers';
import { errorLines, receiptLine, summaryTail } from './lines';

const rowErrors = (count: number) => Array.from({ length: count }, (_, i) => ({ line: i + 2, reason: `motif ${i + 2}` }));

describe('import report lines', () => {
  it.each([
    [0, []],
    [1, ['Ligne 2 : motif 2']],
    [10, rowErrors(10).map((e) => `Ligne ${e.line} : ${e.reason}`)],
    [11, [...rowErrors(10).map((e) => `Ligne ${e.line} : ${e.reason}`), '… +1 autre']],
    [250, [...rowErrors(10).map((e) => `Ligne ${e.line} : ${e.reason}`), '… +240 autres']],
  ])('%i rejected rows', (count, lines) => {
    expect(errorLines(rowErrors(count))).toEqual(lines);
  });

  it('keeps the order received rather than sorting by line', () => {
    expect(errorLines([{ line: 9, reason: 'b' }, { line: 3, reason: 'a' }])).toEqual(['Ligne 9 : b', 'Ligne 3 : a']);
  });

  // Every row counted once, as added, ignored or rejected; French singular for 0 and 1.
  it.each([
    [{ inserted: 2, skipped: 0, total: 3, errors: rowErrors(1) }, ' ajoutés, 0 ignoré, 1 rejeté sur 3 lignes.'],
    [{ inserted: 3, skipped: 1, total: 5, errors: rowErrors(1) }, ' ajoutés, 1 ignoré, 1 rejeté sur 5 lignes.'],
    [{ inserted: 0, skipped: 2, total: 4, errors: rowErrors(2) }, ' ajouté, 2 ignorés, 2 rejetés sur 4 lignes.'],
    [{ inserted: 1, skipped: 0, total: 1, errors: [] }, ' ajouté, 0 ignoré, 0 rejeté sur 1 ligne.'],
  ])('summary of %j', (report, tail) => {
    expect(summaryTail(report)).toBe(tail);
  });

  it('writes the receipt with its em dash', () => {
    expect(receiptLine({ jobs: 2, message: 'analyse en cours' })).toBe('2 fichiers envoyés \u2014 analyse en cours.');
  });

  it('cuts the service’s long texts', () => {
    const long = 'z'.repeat(1_000_000);
    const cut = `${'z'.repeat(300)}…`;
    expect(receiptLine({ jobs: 1, message: long })).toBe(`1 fichier envoyé \u2014 ${cut}.`);
    expect(errorLines([{ line: 2, reason: long }])).toEqual([`Ligne 2 : ${cut}`]);
  });
});

describe('service answers', () => {
  it('reads a report and a receipt', () => {
    expect(readReport({ inserted: 1, skipped: 0, total: 2, errors: [{ line: 3, reason: 'Nom manquant' }] })).toEqual({
      inserted: 1, skipped: 0, total: 2, errors: [{ line: 3, reason: 'Nom manquant' }],
    });
    expect(readReceipt({ upload_jobs: [{}, {}], message: 'ok' })).toEqual({ jobs: 2, message: 'ok' });
  });

  it.each([
    ['no errors list', { inserted: 1, skipped: 0, total: 1 }],
    ['a count as text', { inserted: '1', skipped: 0, total: 1, errors: [] }],
    ['an error without reason', { inserted: 0, skipped: 0, total: 1, errors: [{ line: 2 }] }],
    ['nothing', undefined],
  ])('refuses a report with %s', (_, answer) => {
    expect(() => readReport(answer)).toThrow('Réponse du service illisible');
  });

  it('refuses a receipt without jobs or message', () => {
    expect(() => readReceipt({ message: 'ok' })).toThrow('Réponse du service illisible');
    expect(() => readReceipt({ upload_jobs: [] })).toThrow('Réponse du service illisible');
  });
});
