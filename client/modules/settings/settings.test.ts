import { describe, expect, it } from 'vitest';
import { configRows, quotaPercent, quotaTone, readConfig, readUsage, UNREADABLE } from './tenant';

describe('quota bar', () => {
  it.each([
    [0, 10, 0, 'accent'],
    [5, 10, 50, 'accent'],
    [9, 10, 90, 'accent'],
    [45, 50, 90, 'accent'],
    [9.01, 10, 90.1, 'critical'],
    [91, 100, 91, 'critical'],
    [10, 10, 100, 'critical'],
    [12, 10, 100, 'critical'],
    [0, 0, 0, 'accent'],
    [7, 0, 0, 'accent'],
    [7, -5, 0, 'accent'],
    [-3, 10, 0, 'accent'],
    [0.12, 50, 0.24, 'accent'],
  ])('%s used of %s fills %s %% in %s', (used, max, percent, tone) => {
    expect(quotaPercent({ used, max })).toBeCloseTo(percent, 10);
    expect(quotaTone(quotaPercent({ used, max }))).toBe(tone);
  });
});

describe('tenant configuration', () => {
  const config = { name: 'Syndic Horizon', plan: 'Essentiel', email: 'accueil@horizon.test', phone: '', timezone: 'Europe/Paris' };

  it.each([
    ['an empty phone', {}, ['Nom', 'Offre', 'Contact', 'Fuseau']],
    ['no phone member', { phone: undefined }, ['Nom', 'Offre', 'Contact', 'Fuseau']],
    ['a null phone', { phone: null }, ['Nom', 'Offre', 'Contact', 'Fuseau']],
    ['a phone', { phone: '05 56 00 00 00' }, ['Nom', 'Offre', 'Contact', 'Téléphone', 'Fuseau']],
  ])('with %s shows the rows %j', (_, fields, labels) => {
    expect(configRows(readConfig({ ...config, ...fields })).map(([label]) => label)).toEqual(labels);
  });

  it('shows each value beside its label', () => {
    expect(configRows(readConfig({ ...config, phone: '05 56' }))).toEqual([
      ['Nom', 'Syndic Horizon'], ['Offre', 'Essentiel'], ['Contact', 'accueil@horizon.test'], ['Téléphone', '05 56'], ['Fuseau', 'Europe/Paris'],
    ]);
  });

  it.each([
    ['a list', [config]],
    ['a missing plan', { ...config, plan: undefined }],
    ['a phone as a number', { ...config, phone: 556 }],
  ])('refuses %s', (_, answer) => {
    expect(() => readConfig(answer)).toThrow(UNREADABLE);
  });
});

describe('tenant usage', () => {
  const usage = { users: { used: 3, max: 10 }, buildings: { used: 5, max: 25 }, storage_gb: { used: 0.12, max: 50 } };

  it('reads the three quotas', () => {
    expect(readUsage(usage)).toEqual({ users: { used: 3, max: 10 }, buildings: { used: 5, max: 25 }, storageGb: { used: 0.12, max: 50 } });
  });

  it.each([
    ['a missing quota', { ...usage, storage_gb: undefined }],
    ['a figure as text', { ...usage, users: { used: '3', max: 10 } }],
    ['a missing max', { ...usage, buildings: { used: 5 } }],
    ['an infinite figure', { ...usage, users: { used: Infinity, max: 10 } }],
  ])('refuses %s', (_, answer) => {
    expect(() => readUsage(answer)).toThrow(UNREADABLE);
  });
});
