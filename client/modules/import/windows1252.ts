// Windows-1252, the code page Excel writes "CSV (séparateur : point-virgule)" in on a French
// Windows: ISO-8859-1 but for 0x80–0x9F, where it puts €, typographic quotes, dashes,
// œ and Œ. Five bytes there have no character.

const NONE = -1;

/** The characters of bytes 0x80 to 0x9F, NONE where the code page has none. */
const HIGH_CONTROLS: readonly number[] = [
  0x20ac, NONE, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, NONE, 0x017d, NONE,
  NONE, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, NONE, 0x017e, 0x0178,
];

const TAB = 0x09;
const LF = 0x0a;
const CR = 0x0d;
const DEL = 0x7f;

// Characters are gathered this many at a time: String.fromCharCode takes its arguments on the stack.
const CHUNK = 8192;

/**
 * The text of `bytes` read as Windows-1252, or null when they are not a text in it: a
 * byte the code page leaves undefined, or a control character other than a tab or a
 * line end (what a binary file or UTF-16 holds). One pass, linear in the length.
 */
export function decodeWindows1252(bytes: Uint8Array): string | null {
  const pieces: string[] = [];
  const codes = new Uint16Array(Math.min(CHUNK, bytes.length));
  let filled = 0;
  for (const byte of bytes) {
    let code = byte;
    if (byte < 0x20 ? byte !== TAB && byte !== LF && byte !== CR : byte === DEL) return null;
    if (byte >= 0x80 && byte < 0xa0) {
      code = HIGH_CONTROLS[byte - 0x80] as number;
      if (code === NONE) return null;
    }
    codes[filled++] = code;
    if (filled === codes.length) {
      pieces.push(String.fromCharCode(...codes));
      filled = 0;
    }
  }
  if (filled > 0) pieces.push(String.fromCharCode(...codes.subarray(0, filled)));
  return pieces.join('');
}
