import { describe, expect, it } from 'vitest';
import { createCatalog } from './catalog';
import type { ModuleRecord } from './types';

const View = () => null;

function module(id: string, ...routes: string[]): ModuleRecord {
  return {
    id,
    label: id,
    icon: 'inbox',
    navItems: routes.map((route) => ({ icon: 'inbox', label: route, route })),
    routes: routes.map((path) => ({ path, component: View })),
  };
}

describe('catalog', () => {
  it('lists in first-registration order; a second registration replaces in place', () => {
    const catalog = createCatalog();
    catalog.register(module('feed', '/feed'));
    catalog.register(module('rental', '/rental/leases', '/rental/receipts'));
    const replacement = { ...module('feed', '/feed'), label: 'Flux v2' };
    catalog.register(replacement);

    expect(catalog.list().map((m) => m.id)).toEqual(['feed', 'rental']);
    expect(catalog.list()[0]).toBe(replacement);
    expect(catalog.routes().map((r) => r.path)).toEqual(['/feed', '/rental/leases', '/rental/receipts']);
  });

  it('stores nothing when the id is refused', () => {
    const catalog = createCatalog();
    expect(() => catalog.register(module('Bad', '/bad'))).toThrow(/cannot exist in the extension catalog/);
    expect(catalog.list()).toEqual([]);
  });
});
