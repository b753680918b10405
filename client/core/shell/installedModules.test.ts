import { beforeAll, describe, expect, it } from 'vitest';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { createCatalog } from '../catalog';
import { registerIntent } from '../queue';
import { CATALOG_ORDER, installedModules, recordExportName } from './installedModules';

const record = (id: string) => ({ id, label: id, icon: 'inbox', navItems: [], routes: [] });

describe('installed modules', () => {
  it('takes the folders present in catalog order, whatever order they were found in', () => {
    const found = {
      '../../modules/acme-astreinte/index.ts': { acmeAstreinteModule: record('acme-astreinte') },
      '../../modules/settings/index.tsx': { settingsModule: record('settings') },
      '../../modules/feed/index.ts': { feedModule: record('feed'), other: 1 },
    };
    expect(installedModules(found).map((m) => m.id)).toEqual(['feed', 'settings', 'acme-astreinte']);
  });

  it('lists the thirteen modules in the order users see them', () => {
    expect(CATALOG_ORDER).toEqual([
      'feed',
      'rental',
      'documents',
      'vault',
      'chat',
      'calendar',
      'contacts',
      'import',
      'marketplace',
      'accounting',
      'syndic',
      'settings',
      'acme-astreinte',
    ]);
  });

  it('registers every module folder of the source tree, in catalog order', () => {
    const present = readdirSync(join(import.meta.dirname, '../../modules'), { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => entry.name);
    const registered = installedModules().map((m) => m.id);
    expect([...registered].sort()).toEqual([...present].sort());
    expect(registered).toEqual(CATALOG_ORDER.filter((id) => present.includes(id)));
  });

  it('refuses a module folder that has no place in the order', () => {
    expect(() => installedModules({ '../../modules/rentals/index.ts': { rentalsModule: record('rentals') } })).toThrow(
      'client/modules/rentals has no place in CATALOG_ORDER',
    );
  });

  it('refuses a folder without its record', () => {
    expect(() => installedModules({ '../../modules/feed/index.ts': { module: record('feed') } })).toThrow(
      'client/modules/feed exports no module record named feedModule',
    );
  });

  it.each([
    ['feed', 'feedModule'],
    ['acme-astreinte', 'acmeAstreinteModule'],
    ['a-2b', 'a2bModule'],
  ])('names the export of %s %s', (id, name) => {
    expect(recordExportName(id)).toBe(name);
  });
});

describe('what the catalog registers from the modules\' records, before any of their views is drawn', () => {
  beforeAll(() => {
    const catalog = createCatalog();
    for (const module of installedModules()) catalog.register(module);
  });

  // The queue may hand any of these over at the first upload pass, whatever view is open.
  it.each(['item.status', 'item.snooze', 'item.reply', 'acme-astreinte.snooze', 'contact.delete', 'vault.delete', 'building.delete', 'document.delete'])(
    'the intent %s',
    (name) => {
      expect(installedModules()).toHaveLength(CATALOG_ORDER.length);
      expect(() => registerIntent(name, async () => undefined)).toThrow('already registered');
    },
  );
});
