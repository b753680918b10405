import { describe, expect, it } from 'vitest';
import { pathFromHash } from '../location';
import { activeModule, fallbackPath, isCurrentNavItem } from './routing';
import type { ModuleRecord } from './types';

const View = () => null;
const nav = (route: string, label = route) => ({ icon: 'inbox', label, route });

const feed: ModuleRecord = { id: 'feed', label: 'Flux', icon: 'inbox', navItems: [nav('/feed')], routes: [{ path: '/feed', component: View }] };
const rental: ModuleRecord = {
  id: 'rental',
  label: 'Gestion locative',
  icon: 'home',
  navItems: [nav('/rental/leases', 'Baux'), nav('/rental/receipts', 'Quittances'), nav('/rental/payments', 'Paiements')],
  // A route without a nav item: served, but belongs to no module for the module bar.
  routes: [{ path: '/rental/leases', component: View }, { path: '/rental/archive', component: View }],
};
const bare: ModuleRecord = { id: 'bare', label: 'Bare', icon: 'grid', navItems: [], routes: [] };

describe('routing rules', () => {
  it.each([
    ['#/rental/leases', '/rental/leases'],
    ['#rental/leases', '/rental/leases'],
    ['rental', '/rental'],
    ['#', '/'],
    ['', '/'],
  ])('reads %j as the path %j', (hash, path) => {
    expect(pathFromHash(hash)).toBe(path);
  });

  it.each([
    ['/rental/receipts', 'rental'],
    ['/feed', 'feed'],
    ['/rental/archive', 'feed'],
    ['/rental', 'feed'],
    ['/', 'feed'],
  ])('on %s the active module is %s', (path, id) => {
    expect(activeModule([feed, rental], path)?.id).toBe(id);
  });

  it('has no active module in an empty catalog', () => {
    expect(activeModule([], '/feed')).toBeUndefined();
  });

  it('marks a nav item current only on an exact match', () => {
    const current = (path: string) => rental.navItems.filter((item) => isCurrentNavItem(item, path)).map((i) => i.label);
    expect(current('/rental/receipts')).toEqual(['Quittances']);
    expect(current('/rental/receipts/2024')).toEqual([]);
    expect(current('/rental')).toEqual([]);
  });

  it.each([
    [[feed, rental], '/feed'],
    [[rental, feed], '/rental/leases'],
    [[bare, feed], '/'],
    [[], '/'],
  ])('falls back to the first module entry (case %#)', (modules, path) => {
    expect(fallbackPath(modules)).toBe(path);
  });
});
