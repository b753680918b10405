const folded = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase('fr');

/**
 * A thing called by its kind and its name in quotes, "Contact « Hélène Fontaine »", or by
 * its name alone when the name already begins with the kind, "« Résidence Le Grand
 * Large »", so that no word is said twice.
 */
export function named(kind: string, name: string): string {
  const head = folded(name.trimStart()).split(/[\s\-–'’]/u, 1)[0];
  return head === folded(kind) ? `« ${name} »` : `${kind} « ${name} »`;
}
