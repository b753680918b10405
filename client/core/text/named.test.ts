import { describe, expect, it } from 'vitest';
import { named } from './named';

describe('a thing by its kind and name', () => {
  it.each([
    ['Résidence', 'Le Grand Large', 'Résidence « Le Grand Large »'],
    ['Résidence', 'Résidence Le Grand Large', '« Résidence Le Grand Large »'],
    ['Résidence', 'RESIDENCE les Pins', '« RESIDENCE les Pins »'],
    ['Résidence', 'Résidences du Parc', 'Résidence « Résidences du Parc »'],
    ['Contact', 'Contact-Pro SARL', '« Contact-Pro SARL »'],
    ['Document', '', 'Document «  »'],
  ])('%s, %s', (kind, name, text) => {
    expect(named(kind, name)).toBe(text);
  });
});
