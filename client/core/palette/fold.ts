/** A text folded for searching, with where each folded character came from. */
export interface FoldedText {
  folded: string;
  /** `origin[i]` is the index in the original text of the character that gave `folded[i]`. */
  origin: number[];
}

// Letters that canonical decomposition leaves whole but that people type otherwise.
const SPELLED: Record<string, string> = { œ: 'oe', æ: 'ae', ß: 'ss', ø: 'o', ł: 'l', đ: 'd', ı: 'i' };
const MARK = /\p{M}/u;

/**
 * Lower case without accents, character by character: "Élodie" and "elodie" fold alike,
 * as do "Cœur" and "coeur". Each folded character remembers its source, so that a match
 * found in the folded text can be marked in the text as written.
 */
export function foldText(text: string): FoldedText {
  let folded = '';
  const origin: number[] = [];
  let index = 0;
  for (const char of text) {
    const plain = foldChar(char);
    for (let part = 0; part < plain.length; part++) origin.push(index);
    folded += plain;
    index += char.length;
  }
  return { folded, origin };
}

// Ranking folds every result's texts at every key: letters other than ASCII are worked out once.
const foldedChars = new Map<string, string>();

function foldChar(char: string): string {
  const code = char.charCodeAt(0);
  if (code < 0x80) return code >= 0x41 && code <= 0x5a ? String.fromCharCode(code + 0x20) : char;
  let plain = foldedChars.get(char);
  if (plain === undefined) {
    const lower = char.toLowerCase();
    plain = SPELLED[lower] ?? [...lower.normalize('NFD')].filter((part) => !MARK.test(part)).join('');
    if (foldedChars.size < 4096) foldedChars.set(char, plain);
  }
  return plain;
}

/** `text` folded for comparison: lower case, no accents. */
export function fold(text: string): string {
  let folded = '';
  for (const char of text) folded += foldChar(char);
  return folded;
}

/** The longest search text read; what lies beyond is ignored. */
export const MAX_QUERY_LENGTH = 200;
/** The most words of a search text taken into account. */
export const MAX_QUERY_WORDS = 8;

/** The words of a search text, folded: letters and digits, the rest separates them. */
export function queryWords(query: string): string[] {
  return fold(query.slice(0, MAX_QUERY_LENGTH))
    .split(/[^\p{L}\p{N}]+/u)
    .filter((word) => word !== '')
    .slice(0, MAX_QUERY_WORDS);
}
