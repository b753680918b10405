/** The title of a printed receipt. */
export const RECEIPT_TITLE = 'Quittance de loyer';

const sameTitle = (line: string): boolean => line.trim().toLocaleLowerCase('fr') === RECEIPT_TITLE.toLocaleLowerCase('fr');

/**
 * The receipt's text as printed under its title: without its own first line when that
 * line is the title again ("QUITTANCE DE LOYER"), so that the page has one title.
 */
export function textUnderTitle(text: string): string {
  const first = /^\s*([^\n]*)\n?/.exec(text);
  return first && sameTitle(first[1] ?? '') ? text.slice(first[0].length) : text;
}
