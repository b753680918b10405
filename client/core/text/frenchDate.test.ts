import { describe, expect, it } from 'vitest';
import { frenchDate, isoInstant } from './frenchDate';

describe('French dates', () => {
  it.each([
    ['2025-01-05', '05/01/2025'],
    ['2025-12-31', '31/12/2025'],
    [null, '—'],
    ['', '—'],
    ['2025-02-30', '2025-02-30'],
    ['pas une date', 'pas une date'],
  ])('%s reads %s', (value, text) => {
    expect(frenchDate(value)).toBe(text);
  });

  it('reads a date-time with its offset and refuses impossible times', () => {
    expect(isoInstant('2025-03-01T10:00:00+01:00')).toBe(Date.parse('2025-03-01T09:00:00Z'));
    expect(isoInstant('2025-03-01T24:00:00Z')).toBeNaN();
    expect(isoInstant('2025-03-01T10:00:00Zjunk')).toBeNaN();
  });
});
