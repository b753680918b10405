import { describe, expect, it } from 'vitest';
import { activationPath, readExtensions, scopesLine, UNREADABLE, versionLine } from './extension';

const published = (fields: Record<string, unknown> = {}) => ({
  id: 'signature', name: 'Signature', is_official: true, version: '2.3.0', kind: 'intégration',
  description: 'Signer en ligne.', requested_scopes: ['documents:lecture'], enabled: true, can_manage: false, ...fields,
});

describe('reading the catalogue', () => {
  it('keeps the order and every field, in the client’s own names', () => {
    const [first, second] = readExtensions([published(), published({ id: 'b', is_official: false, enabled: false, can_manage: true })]);
    expect(first).toEqual({
      id: 'signature', name: 'Signature', isOfficial: true, version: '2.3.0', kind: 'intégration',
      description: 'Signer en ligne.', requestedScopes: ['documents:lecture'], enabled: true, canManage: false,
    });
    expect(second).toMatchObject({ id: 'b', isOfficial: false, enabled: false, canManage: true });
  });

  it.each([
    ['absent', { requested_scopes: undefined }, null],
    ['null', { requested_scopes: null }, null],
    ['empty', { requested_scopes: [] }, null],
    ['one', { requested_scopes: ['flux:lecture'] }, 'Accès : flux:lecture'],
    ['several', { requested_scopes: ['a:lecture', 'b:écriture', 'c'] }, 'Accès : a:lecture, b:écriture, c'],
  ])('scopes %s: %s', (_, fields, line) => {
    expect(scopesLine(readExtensions([published(fields)])[0]!)).toBe(line);
  });

  it.each([
    ['an object instead of a list', { extensions: [] }],
    ['a missing name', [published({ name: undefined })]],
    ['enabled as text', [published({ enabled: 'true' })],],
    ['can_manage missing', [published({ can_manage: undefined })]],
    ['a scope that is not text', [published({ requested_scopes: ['a', 1] })]],
    ['scopes as text', [published({ requested_scopes: 'a, b' })]],
    ['a null entry', [null]],
  ])('refuses %s', (_, answer) => {
    expect(() => readExtensions(answer)).toThrow(UNREADABLE);
  });

  it('writes the version line with a middle dot and the kind as received', () => {
    expect(versionLine(readExtensions([published({ version: '0.9.4-beta', kind: 'Connecteur bancaire' })])[0]!)).toBe('v0.9.4-beta · Connecteur bancaire');
  });

  it('puts the id into the activation path as one segment', () => {
    expect(activationPath('export-fec')).toBe('/api/v1/marketplace/extensions/export-fec/activation');
    expect(activationPath('a/../b c?')).toBe('/api/v1/marketplace/extensions/a%2F..%2Fb%20c%3F/activation');
  });
});
