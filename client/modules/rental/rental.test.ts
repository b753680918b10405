import { describe, expect, it } from 'vitest';
import { displayStatus, EXPIRY_WINDOW_MS, statusLook } from './leaseStatus';
import { euros } from './money';
import { textUnderTitle } from './printedReceipt';

const NOW = Date.parse('2025-03-10T12:00:00.000Z');
const DAY = 86_400_000;
const isoDay = (at: number) => new Date(at).toISOString().slice(0, 10);

describe('lease display status', () => {
  it.each([
    ['ends in 59 days', { status: 'ACTIVE', end_date: isoDay(NOW + 59 * DAY) }, 'EXPIRING'],
    ['ends in 61 days', { status: 'ACTIVE', end_date: isoDay(NOW + 61 * DAY) }, 'ACTIVE'],
    ['ended yesterday', { status: 'ACTIVE', end_date: isoDay(NOW - DAY) }, 'EXPIRED'],
    ['ends today at midnight UTC, already past', { status: 'ACTIVE', end_date: '2025-03-10' }, 'EXPIRED'],
    ['ends exactly at the window', { status: 'ACTIVE', end_date: new Date(NOW + EXPIRY_WINDOW_MS).toISOString() }, 'EXPIRING'],
    ['ends a millisecond past the window', { status: 'ACTIVE', end_date: new Date(NOW + EXPIRY_WINDOW_MS + 1).toISOString() }, 'ACTIVE'],
    ['terminated with an end far ahead', { status: 'TERMINATED', end_date: isoDay(NOW + 400 * DAY) }, 'TERMINATED'],
    ['terminated without end', { status: 'TERMINATED', end_date: null }, 'TERMINATED'],
    ['no status, no end', { status: null, end_date: null }, 'ACTIVE'],
    ['empty end date', { status: 'ACTIVE', end_date: '' }, 'ACTIVE'],
    ['another stored status without end', { status: 'PENDING', end_date: null }, 'PENDING'],
    ['another stored status with a far end', { status: 'PENDING', end_date: isoDay(NOW + 400 * DAY) }, 'ACTIVE'],
    ['an end that is not a date', { status: 'ACTIVE', end_date: 'bientôt' }, 'ACTIVE'],
    ['an end on 30 February', { status: 'ACTIVE', end_date: '2025-02-30' }, 'ACTIVE'],
    ['an end in another form', { status: 'ACTIVE', end_date: '03/01/2025' }, 'ACTIVE'],
  ])('%s', (_, lease, expected) => {
    expect(displayStatus(lease, NOW)).toBe(expected);
  });

  it('labels each status in its colour, and a status without a label as it stands', () => {
    expect(['ACTIVE', 'EXPIRING', 'EXPIRED', 'TERMINATED', 'PENDING', 'constructor'].map(statusLook)).toEqual([
      { label: 'En cours', colour: 'var(--color-positive)' },
      { label: 'À échéance', colour: 'var(--color-warning)' },
      { label: 'Échu', colour: 'var(--color-critical)' },
      { label: 'Résilié', colour: 'var(--color-text-tertiary)' },
      { label: 'PENDING', colour: 'var(--color-text-tertiary)' },
      { label: 'constructor', colour: 'var(--color-text-tertiary)' },
    ]);
  });
});

describe('whole-euro amounts', () => {
  it.each([
    [125_000, '1\u202f250\u00a0€'],
    [125_050, '1\u202f251\u00a0€'],
    [125_049, '1\u202f250\u00a0€'],
    [50, '1\u00a0€'],
    [-50, '-1\u00a0€'],
    [-40, '0\u00a0€'],
    [0, '0\u00a0€'],
    [null, '0\u00a0€'],
    [undefined, '0\u00a0€'],
    [Number.NaN, '0\u00a0€'],
    [123_456_789_00, '123\u202f456\u202f789\u00a0€'],
  ])('%s cents read %s', (cents, text) => {
    expect(euros(cents)).toBe(text);
  });
});

describe('the printed receipt under its title', () => {
  it.each([
    ['QUITTANCE DE LOYER\nPériode : mars\n', 'Période : mars\n'],
    ['\n  Quittance de loyer  \r\nPériode : mars', 'Période : mars'],
    ['Quittance de loyer', ''],
    ['Reçu de loyer\nPériode : mars', 'Reçu de loyer\nPériode : mars'],
    ['QUITTANCE DE LOYER ET DE CHARGES\nPériode', 'QUITTANCE DE LOYER ET DE CHARGES\nPériode'],
    ['', ''],
  ])('%j', (text, under) => {
    expect(textUnderTitle(text)).toBe(under);
  });
});
