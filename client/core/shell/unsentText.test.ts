import { describe, expect, it } from 'vitest';
import { unsentWarning } from './unsentText';

describe('unsentWarning', () => {
  it.each([
    [1, '1 modification non envoyée sera perdue'],
    [0, '0 modification non envoyée sera perdue'],
    [2, '2 modifications non envoyées seront perdues'],
    [17, '17 modifications non envoyées seront perdues'],
    [1200, '1\u202f200 modifications non envoyées seront perdues'],
  ])('%i', (n, text) => {
    expect(unsentWarning(n)).toBe(text);
  });
});
