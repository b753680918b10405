/**
 * Every text a search field holds while each word is typed and then erased, one key at a
 * time; the emptied field after each word only when `withEmpty` (an empty search is a
 * search of its own in some views).
 */
export function typedTexts(words: readonly string[], withEmpty: boolean): string[] {
  const texts: string[] = [];
  for (const word of words) {
    const letters = [...word];
    for (let n = 1; n <= letters.length; n++) texts.push(letters.slice(0, n).join(''));
    for (let n = letters.length - 1; n >= (withEmpty ? 0 : 1); n--) texts.push(letters.slice(0, n).join(''));
  }
  return texts;
}
