import { describe, expect, it } from 'vitest';
import { installedModules, recordExportName } from './installedModules';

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
