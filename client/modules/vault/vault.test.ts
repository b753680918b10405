import { describe, expect, it } from 'vitest';
import { categoryLine, deletePath, fieldDisplay, readEntries, readPath, readSecretPart, searched, type VaultEntry } from './vault';

describe('field display', () => {
  const bullets8 = '••••••••';
  const bullets10 = '••••••••••';
  it.each([
    // value, busy, hidden (password only), text, drawn as the value itself
    [undefined, true, undefined, '…', false],
    [undefined, true, true, '…', false],
    [undefined, false, undefined, bullets8, false],
    [undefined, false, true, bullets8, false],
    ['s3cret', false, true, bullets10, false],
    ['s3cret', true, true, bullets10, false],
    ['', false, true, bullets10, false],
    ['', false, undefined, '—', false],
    ['', false, false, '—', false],
    ['', true, undefined, '—', false],
    ['s3cret', false, false, 's3cret', true],
    ['https://a.test', true, undefined, 'https://a.test', true],
    [' ', false, undefined, ' ', true],
  ] as const)('%j, busy %j, hidden %j shows %j', (value, busy, hidden, text, clear) => {
    expect(fieldDisplay(value, busy, hidden)).toEqual({ text, clear });
  });

  it('uses exactly 8 and 10 bullets', () => {
    expect([...fieldDisplay(undefined, false).text]).toHaveLength(8);
    expect([...fieldDisplay('x', false, true).text]).toHaveLength(10);
  });
});

describe('search', () => {
  const entry = (logicalName: string, category = '', description = ''): VaultEntry => ({ name: `n-${logicalName}`, logicalName, category, description });
  const entries = [
    entry('Banque Populaire', 'Banque', 'Virements'),
    entry('wi-fi agence', 'Réseau', ''),
    entry('Digicode', '', 'Portail côté rue'),
    entry('ÉDF Pro', 'Fournisseur', 'Compteurs'),
  ];
  it.each([
    ['', ['Banque Populaire', 'wi-fi agence', 'Digicode', 'ÉDF Pro']],
    ['WI-FI', ['wi-fi agence']],
    ['portail', ['Digicode']],
    ['banque', ['Banque Populaire']],
    ['réseau', ['wi-fi agence']],
    ['édf', ['ÉDF Pro']],
    ['edf', []],
    // The joined text has single spaces between its parts: the name's end meets the category.
    ['populaire banque', ['Banque Populaire']],
    ['digicode  portail', ['Digicode']],
    ['digicode portail', []],
    ['zzz', []],
    [' ', ['Banque Populaire', 'wi-fi agence', 'Digicode', 'ÉDF Pro']],
  ])('%j lets through %j', (search, names) => {
    expect(searched(entries, search).map((e) => e.logicalName)).toEqual(names);
  });
});

describe('answers and paths', () => {
  it('reads the list in natural French order, with empty texts for absent members', () => {
    expect(readEntries({ secrets: [{ name: 'b', logical_name: 'Compte 10' }, { name: 'a', logical_name: 'compte 2', category: 'Banque', description: 'x' }] })).toEqual([
      { name: 'a', logicalName: 'compte 2', category: 'Banque', description: 'x' },
      { name: 'b', logicalName: 'Compte 10', category: '', description: '' },
    ]);
  });

  it.each([null, {}, { secrets: {} }, { secrets: [{ name: 'a' }] }, { secrets: [null] }])('refuses %j', (answer) => {
    expect(() => readEntries(answer)).toThrow();
  });

  it('reads the secret part, a missing member as empty', () => {
    expect(readSecretPart({ url: 'u', password: 'p', extra: 1 })).toEqual({ url: 'u', username: '', password: 'p' });
    expect(readSecretPart(null)).toEqual({ url: '', username: '', password: '' });
  });

  it('encodes the name as one path segment', () => {
    expect(readPath('Wi-Fi / agence ?#%')).toBe('/api/v1/vault/secrets/Wi-Fi%20%2F%20agence%20%3F%23%25');
    expect(deletePath('a/b')).toBe('/api/v1/vault/secrets/a%2Fb');
  });

  it('shows "Identifiant" for an empty category', () => {
    expect([categoryLine({ category: '' }), categoryLine({ category: 'Banque' })]).toEqual(['Identifiant', 'Banque']);
  });
});
