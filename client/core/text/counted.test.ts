import { describe, expect, it } from 'vitest';
import { counted } from './counted';

describe('a count in French', () => {
  it.each([
    [0, '0 lot', '0 bail'],
    [1, '1 lot', '1 bail'],
    [2, '2 lots', '2 baux'],
    [1200, '1\u202f200 lots', '1\u202f200 baux'],
  ])('%i', (n, lots, leases) => {
    expect(counted(n, 'lot')).toBe(lots);
    expect(counted(n, 'bail', 'baux')).toBe(leases);
  });
});
