const count = new Intl.NumberFormat('fr-FR');

/**
 * What signing out would lose, in French: the singular for 0 and 1, as French counts,
 * the plural from 2 ("3 modifications non envoyées seront perdues").
 */
export function unsentWarning(n: number): string {
  const words = Math.abs(n) >= 2 ? 'modifications non envoyées seront perdues' : 'modification non envoyée sera perdue';
  return `${count.format(n)} ${words}`;
}
