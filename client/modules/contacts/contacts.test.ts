import { describe, expect, it } from 'vitest';
import { contactsPath, initials, readContacts, secondaryLine, UNREADABLE } from './contact';

describe('initials', () => {
  it.each([
    ['Jean Pierre Dupont', 'JD'],
    ['  élodie   lefèvre ', 'ÉL'],
    ['Martin', 'M'],
    ['Jean-Luc Mélenchon-Durand', 'JM'],
    ['\u{1D49C}lice Bob', '\u{1D49C}B'],
    ['', '?'],
    ['  \t\n ', '?'],
  ])('%j gives %j', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});

describe('secondary line', () => {
  it.each([
    [{ email: 'a@b.test', phone: '06', company: 'ACME' }, 'a@b.test'],
    [{ email: '', phone: '06 12', company: 'ACME' }, '06 12'],
    [{ email: '', phone: '', company: 'ACME' }, 'ACME'],
    [{ email: '', phone: '', company: '' }, '—'],
    [{ email: ' ', phone: '06', company: '' }, ' '],
  ])('%j gives %j', (contact, expected) => {
    expect(secondaryLine(contact)).toBe(expected);
  });
});

describe('list path', () => {
  it.each([
    ['', '/api/v1/contacts'],
    [' ', '/api/v1/contacts?q=%20'],
    ['é&q=1', '/api/v1/contacts?q=%C3%A9%26q%3D1'],
  ])('search %j asks %j', (search, expected) => {
    expect(contactsPath(search)).toBe(expected);
  });
});

describe('reading the list', () => {
  it('sorts in natural French order, fills absent texts and keeps metadata as it came', () => {
    const metadata = { source: 'crm', nested: { list: [1, null] } };
    expect(readContacts([{ id: 'b', display_name: 'Syndic 10', email: null, metadata }, { id: 'a', display_name: 'syndic 2', phone: '06' }])).toEqual([
      { id: 'a', displayName: 'syndic 2', email: '', phone: '06', company: '', notes: '', metadata: {} },
      { id: 'b', displayName: 'Syndic 10', email: '', phone: '', company: '', notes: '', metadata },
    ]);
  });

  it.each([
    ['not a list', { contacts: [] }],
    ['an entry without id', [{ display_name: 'A' }]],
    ['a name that is not text', [{ id: 'a', display_name: 3 }]],
    ['metadata that is a list', [{ id: 'a', display_name: 'A', metadata: [] }]],
    ['an e-mail that is not text', [{ id: 'a', display_name: 'A', email: {} }]],
  ])('refuses %s', (_, answer) => {
    expect(() => readContacts(answer)).toThrow(UNREADABLE);
  });
});
