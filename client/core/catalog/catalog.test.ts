import { describe, expect, it } from 'vitest';
import { createCatalog, type Registries } from './catalog';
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

  it('hands what a record declares to the registries, and keeps no record whose intent another module holds', () => {
    const handed: string[] = [];
    const held = new Set<string>();
    const into: Registries = {
      intent: ({ name }) => {
        if (held.has(name)) throw new Error(`intent "${name}" is already registered by another module`);
        held.add(name);
        handed.push(`intent ${name}`);
      },
      search: (source) => void handed.push(`search ${source.kind}`),
      alert: (source) => void handed.push(`alert ${source.id}`),
      forget: (owner, forget) => void handed.push(`forget ${owner} ×${forget.length}`),
    };
    const catalog = createCatalog(into);
    const handler = async () => undefined;
    catalog.register({
      ...module('contacts', '/contacts'),
      intents: [{ name: 'contact.delete', handler }],
      search: [{ kind: 'contacts', label: 'Contacts', icon: 'user', search: async () => [] }],
      alerts: [{ id: 'contacts', sql: 'SELECT 1', notice: () => ({ title: '', body: '' }), summary: () => ({ title: '', body: '' }), open: () => undefined, openAll: () => undefined }],
      forget: [() => undefined],
      start: [() => void handed.push('start contacts')],
    });
    catalog.register(module('calendar', '/calendar'));
    expect(handed).toEqual(['intent contact.delete', 'search contacts', 'alert contacts', 'forget contacts ×1', 'start contacts', 'forget calendar ×0']);

    expect(() => catalog.register({ ...module('vault', '/vault'), intents: [{ name: 'contact.delete', handler }] })).toThrow(/already registered/);
    expect(catalog.list().map((m) => m.id)).toEqual(['contacts', 'calendar']);
  });
});
