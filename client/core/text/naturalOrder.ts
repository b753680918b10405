// French collation with numbers compared by value: "Résidence 2" before "Résidence 10",
// "Émile" beside "Emma", whatever the case.
const collator = new Intl.Collator('fr', { numeric: true, sensitivity: 'base' });

/** Compare two names in natural French order. */
export const compareNames = (a: string, b: string): number => collator.compare(a, b);

/** `items` in natural French order of their `name` (blanks around it aside), ties in the order given; a new list. */
export function sortedByName<T>(items: readonly T[], name: (item: T) => string): T[] {
  return [...items].sort((a, b) => collator.compare(name(a).trim(), name(b).trim()));
}
