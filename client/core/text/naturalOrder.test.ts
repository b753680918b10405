import { describe, expect, it } from 'vitest';
import { sortedByName } from './naturalOrder';

describe('natural French order', () => {
  it.each([
    ['numbers by value', ['Résidence 10', 'Résidence 2', 'Résidence 1', 'Résidence 11'], ['Résidence 1', 'Résidence 2', 'Résidence 10', 'Résidence 11']],
    ['accents beside their letter, case aside', ['Zoé', 'émile', 'Emma', 'Éric'], ['émile', 'Emma', 'Éric', 'Zoé']],
    ['blanks around a name aside', [' Zoé ', 'Alain'], ['Alain', ' Zoé ']],
  ])('%s', (_, names, sorted) => {
    expect(sortedByName(names, (name) => name)).toEqual(sorted);
  });

  it('keeps the order given between equal names', () => {
    const entries = [{ id: 'b', name: 'Wi-Fi' }, { id: 'a', name: 'wi-fi' }];
    expect(sortedByName(entries, (entry) => entry.name).map((entry) => entry.id)).toEqual(['b', 'a']);
  });
});
