import { describe, expect, it } from 'vitest';
import { tabTarget } from './focusTrap';

describe('tabTarget', () => {
  const list = ['nom', 'email', 'annuler', 'enregistrer'];
  it.each([
    ['Tab from the first', 'nom', false, 'email'],
    ['Tab from the last goes round to the first', 'enregistrer', false, 'nom'],
    ['Shift+Tab from the first goes round to the last', 'nom', true, 'enregistrer'],
    ['Shift+Tab from the middle', 'annuler', true, 'email'],
    ['Tab from outside the list (the box itself)', 'dialogue', false, 'nom'],
    ['Shift+Tab from outside the list', 'dialogue', true, 'enregistrer'],
    ['Tab with nothing focused', null, false, 'nom'],
  ])('%s', (_, current, backwards, expected) => {
    expect(tabTarget(list, current, backwards)).toBe(expected);
  });

  it.each([false, true])('stays on a single element (backwards: %s), and has nowhere to go in an empty list', (backwards) => {
    expect(tabTarget(['fermer'], 'fermer', backwards)).toBe('fermer');
    expect(tabTarget([], null, backwards)).toBeNull();
  });
});
