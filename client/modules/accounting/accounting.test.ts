import { describe, expect, it } from 'vitest';
import { formatAmount, outstandingTone } from './amount';
import { readBalance, readJournal } from './answers';
import { accountingModule } from './index';
import { monthChoices } from './months';

// Month boundaries are the users' local ones.
process.env.TZ = 'Europe/Paris';

describe('amount format', () => {
  it.each([
    [1250, '1250.00 €'],
    [87.5, '87.50 €'],
    [undefined, '0.00 €'],
    [null, '0.00 €'],
    [0, '0.00 €'],
    [-12.5, '-12.50 €'],
    // Never grouped, however large.
    [1234567.891, '1234567.89 €'],
    [1e21, '1000000000000000000000.00 €'],
    // Half a cent goes away from zero on the decimal value written, whatever its binary form.
    [1.005, '1.01 €'],
    [-1.005, '-1.01 €'],
    [2.675, '2.68 €'],
    [0.125, '0.13 €'],
    [0.005, '0.01 €'],
    [1.0049, '1.00 €'],
    [9.995, '10.00 €'],
    [-999.999, '-1000.00 €'],
    [0.1 + 0.2, '0.30 €'],
    // Nothing left after rounding carries no sign.
    [-0.004, '0.00 €'],
    [-0, '0.00 €'],
    [1.5e-7, '0.00 €'],
  ])('%s → %s', (value, shown) => {
    expect(formatAmount(value)).toBe(shown);
  });
});

describe('outstanding colour', () => {
  it.each([
    [0, 'positive'],
    [0.01, 'critical'],
    [-0.01, 'positive'],
    [-250, 'positive'],
    [1200, 'critical'],
    [undefined, 'positive'],
    [0.004, 'critical'],
    [0.005, 'critical'],
  ] as const)('%s is %s', (value, tone) => {
    expect(outstandingTone(value)).toBe(tone);
  });
});

describe('journal month choices', () => {
  it.each([
    // 14:00 UTC, mid-June.
    ['2025-06-15T14:00:00Z', ['2025-06', '2025-05', '2025-04', '2025-03', '2025-02', '2025-01', '2024-12', '2024-11', '2024-10', '2024-09', '2024-08', '2024-07']],
    // Still 31 December in UTC, already January in Paris: back to February of the year before.
    ['2024-12-31T23:30:00Z', ['2025-01', '2024-12', '2024-11', '2024-10', '2024-09', '2024-08', '2024-07', '2024-06', '2024-05', '2024-04', '2024-03', '2024-02']],
    // The last minute of December in Paris.
    ['2025-12-31T22:59:00Z', ['2025-12', '2025-11', '2025-10', '2025-09', '2025-08', '2025-07', '2025-06', '2025-05', '2025-04', '2025-03', '2025-02', '2025-01']],
    // 31 March: month arithmetic does not spill into the next month from a short one.
    ['2025-03-31T10:00:00Z', ['2025-03', '2025-02', '2025-01', '2024-12', '2024-11', '2024-10', '2024-09', '2024-08', '2024-07', '2024-06', '2024-05', '2024-04']],
  ])('on %s', (instant, months) => {
    expect(monthChoices(new Date(instant))).toEqual(months);
  });
});

describe('service answers', () => {
  const entry = { id: 'p1', label: 'Mme Durand', reference: 'Lot 12', paid_at: '2025-06-03', method: 'Virement', amount: 750 };

  it('keeps what the views show, missing amounts and methods left for the format to fill', () => {
    expect(readJournal({ month: '2025-06', entries: [entry, { ...entry, id: 'p2', method: null, amount: null }] })).toEqual({
      total: undefined,
      entries: [
        { id: 'p1', label: 'Mme Durand', reference: 'Lot 12', paidAt: '2025-06-03', method: 'Virement', amount: 750 },
        { id: 'p2', label: 'Mme Durand', reference: 'Lot 12', paidAt: '2025-06-03', method: '', amount: undefined },
      ],
    });
    expect(readBalance({ months: [{ month: '2025-06', expected: 1500, collected: 750.5 }] })).toEqual([
      { month: '2025-06', expected: 1500, collected: 750.5, outstanding: undefined },
    ]);
  });

  it.each([
    ['nothing', undefined],
    ['a list', [entry]],
    ['a text', 'Maintenance'],
    ['no entries', { total: 0 }],
    ['entries not a list', { total: 0, entries: { 0: entry } }],
    ['an entry that is not an object', { total: 0, entries: [null] }],
    ['an entry without a tenant', { total: 0, entries: [{ ...entry, label: undefined }] }],
    ['an amount written as text', { total: 0, entries: [{ ...entry, amount: '750' }] }],
    ['a method that is not text', { total: 0, entries: [{ ...entry, method: 3 }] }],
    ['a total out of range', { total: Infinity, entries: [] }],
  ])('refuses a journal answer with %s', (_, answer) => {
    expect(() => readJournal(answer)).toThrow('Réponse du service illisible');
  });

  it.each([
    ['nothing', null],
    ['no months', {}],
    ['months not a list', { months: 'none' }],
    ['a month without its key', { months: [{ expected: 1 }] }],
    ['an amount written as text', { months: [{ month: '2025-06', outstanding: '0' }] }],
  ])('refuses a balance answer with %s', (_, answer) => {
    expect(() => readBalance(answer)).toThrow('Réponse du service illisible');
  });
});

describe('module record', () => {
  it('offers the journal then the balance, and serves exactly those two paths', () => {
    expect(accountingModule).toMatchObject({ id: 'accounting', label: 'Comptabilité', icon: 'euro' });
    expect(accountingModule.navItems).toEqual([
      { icon: 'receipt', label: 'Journal', route: '/accounting/journal' },
      { icon: 'bar-chart', label: 'Balance', route: '/accounting/balance' },
    ]);
    expect(accountingModule.routes.map((route) => route.path)).toEqual(accountingModule.navItems.map((item) => item.route));
    expect(accountingModule.sidePanel).toBeUndefined();
  });
});
