import { describe, expect, it } from 'vitest';
import { checkModuleId } from './moduleId';

const RULE = '/^[a-z0-9][a-z0-9-]{0,62}$/';

describe('module id rule', () => {
  it.each([
    'feed', 'rental', 'documents', 'vault', 'chat', 'calendar', 'contacts', 'import',
    'marketplace', 'accounting', 'syndic', 'settings', 'acme-astreinte',
    'a', '7', 'a-', 'x'.repeat(63),
  ])('accepts %j', (id) => {
    expect(() => checkModuleId(id)).not.toThrow();
  });

  it.each([
    ['64 characters', 'x'.repeat(64)],
    ['leading hyphen', '-feed'],
    ['upper case', 'Feed'],
    ['underscore', 'acme_astreinte'],
    ['dot', 'acme.astreinte'],
    ['empty', ''],
    ['trailing newline', 'feed\n'],
  ])('refuses %s with the catalog message', (_, id) => {
    expect(() => checkModuleId(id)).toThrow(
      new Error(`module id "${id}" cannot exist in the extension catalog — must match ${RULE}`),
    );
  });
});
