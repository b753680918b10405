import { fold, foldText, type FoldedText } from './fold';

/** Where a word was found in a text, best first in the scores below. */
const AT_START = 4;
const AT_WORD_START = 3;
const INSIDE = 0.5;

const isWordChar = (char: string | undefined) => char !== undefined && /[\p{L}\p{N}]/u.test(char);

/** The best place of `word` in `text`, and its index there (-1 when absent). */
function bestPlace(text: string, word: string): { score: number; at: number } {
  if (text.startsWith(word)) return { score: AT_START, at: 0 };
  let inside = -1;
  for (let at = text.indexOf(word, 1); at >= 0; at = text.indexOf(word, at + 1)) {
    if (!isWordChar(text[at - 1])) return { score: AT_WORD_START, at };
    if (inside < 0) inside = at;
  }
  return inside >= 0 ? { score: INSIDE, at: inside } : { score: 0, at: -1 };
}

/**
 * How well a result answers the search words; higher is better, 0 when a word is in
 * none of its title, its detail and its hidden text (searched, not shown: a message's
 * body). The title counts three times the detail, the hidden text a third; a word
 * found inside another counts less than one found at a word's start; a title that is
 * the search itself comes before one that only begins with it.
 */
export function rankHit(words: readonly string[], title: string, detail = '', hidden = ''): number {
  if (words.length === 0) return 0;
  const foldedTitle = fold(title);
  const foldedDetail = fold(detail);
  const foldedHidden = fold(hidden);
  let total = 0;
  for (const word of words) {
    const inTitle = bestPlace(foldedTitle, word).score * 3;
    const inDetail = bestPlace(foldedDetail, word).score;
    const inHidden = foldedHidden === '' ? 0 : bestPlace(foldedHidden, word).score / 3;
    const best = Math.max(inTitle, inDetail, inHidden);
    if (best === 0) return 0;
    total += best;
  }
  if (foldedTitle === words.join(' ')) total += 2;
  return total;
}

/** A run of the text as written, marked or not. */
export interface TextPart {
  text: string;
  marked: boolean;
}

/** `text` cut into runs, those where a search word matches marked (accents and case ignored). */
export function markMatches(text: string, words: readonly string[]): TextPart[] {
  const folded: FoldedText = foldText(text);
  const marked = new Uint8Array(text.length);
  for (const word of words) {
    const { at } = bestPlace(folded.folded, word);
    if (at < 0) continue;
    const start = folded.origin[at] as number;
    const lastFolded = at + word.length - 1;
    const lastOrigin = folded.origin[lastFolded] as number;
    // The whole source character of the last folded one ("œ" for "oe").
    const end = lastOrigin + ((text.codePointAt(lastOrigin) ?? 0) > 0xffff ? 2 : 1);
    marked.fill(1, start, end);
  }
  const parts: TextPart[] = [];
  for (let index = 0; index < text.length; ) {
    const isMarked = marked[index] === 1;
    let end = index + 1;
    while (end < text.length && (marked[end] === 1) === isMarked) end++;
    parts.push({ text: text.slice(index, end), marked: isMarked });
    index = end;
  }
  return parts;
}
