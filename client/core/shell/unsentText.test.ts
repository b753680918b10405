import { describe, expect, it } from 'vitest';
import { unsentHint, unsentWarning } from './unsentText';

describe('the sign-out question', () => {
  const ONE = 'Le service ne l’a pas encore reçue. Annulez pour la garder.';
  const MANY = 'Le service ne les a pas encore reçues. Annulez pour les garder.';
  it.each([
    [0, '0 modification non envoyée sera perdue', ONE],
    [1, '1 modification non envoyée sera perdue', ONE],
    [2, '2 modifications non envoyées seront perdues', MANY],
    [1200, '1\u202f200 modifications non envoyées seront perdues', MANY],
  ])('%i', (n, warning, hint) => {
    expect(unsentWarning(n)).toBe(warning);
    expect(unsentHint(n)).toBe(hint);
  });
});
