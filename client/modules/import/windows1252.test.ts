import { describe, expect, it } from 'vitest';
import { decodeWindows1252 } from './windows1252';

const bytes = (...values: number[]) => Uint8Array.from(values);

describe('Windows-1252', () => {
  it.each([
    ['ASCII, tabs and line ends', bytes(0x6e, 0x6f, 0x6d, 0x3b, 0x09, 0x0d, 0x0a), 'nom;\t\r\n'],
    ['Latin-1 letters', bytes(0xc9, 0x6c, 0x6f, 0xef, 0x73, 0x65, 0xe0, 0xe7, 0xf4), 'Éloïseàçô'],
    ['the euro sign', bytes(0x38, 0x32, 0x30, 0x2c, 0x30, 0x30, 0xa0, 0x80), '820,00\u00a0€'],
    ['ligatures, quotes and dashes', bytes(0x9c, 0x8c, 0x92, 0x93, 0x94, 0x96, 0x97, 0x85), 'œŒ’“”–—…'],
    ['the rest of 0x80–0x9F', bytes(0x82, 0x83, 0x84, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8e, 0x91, 0x95, 0x98, 0x99, 0x9a, 0x9b, 0x9e, 0x9f), '‚ƒ„†‡ˆ‰Š‹Ž‘•˜™š›žŸ'],
    ['the last byte', bytes(0xff), 'ÿ'],
    ['nothing', bytes(), ''],
  ])('reads %s', (_, input, text) => {
    expect(decodeWindows1252(input)).toBe(text);
  });

  it.each([
    ['0x81', bytes(0x41, 0x81)],
    ['0x8D', bytes(0x8d)],
    ['0x8F', bytes(0x8f)],
    ['0x90', bytes(0x90)],
    ['0x9D', bytes(0x9d)],
    ['a NUL, as UTF-16 holds', bytes(0x6e, 0x00, 0x6f, 0x00)],
    ['a control character', bytes(0x41, 0x1b)],
    ['DEL', bytes(0x7f)],
  ])('refuses %s', (_, input) => {
    expect(decodeWindows1252(input)).toBeNull();
  });

  it('reads a file of many chunks whole and in order', () => {
    const line = bytes(...Array.from('Hélène;820\n', (c) => (c === 'é' ? 0xe9 : c === 'è' ? 0xe8 : c.charCodeAt(0))));
    const file = new Uint8Array(line.length * 3000);
    for (let i = 0; i < 3000; i++) file.set(line, i * line.length);
    expect(decodeWindows1252(file)).toBe('Hélène;820\n'.repeat(3000));
  });
});
