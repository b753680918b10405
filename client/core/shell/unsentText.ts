import { counted, frenchPlural } from '../text';

/** What signing out would lose, agreed with the count: "1 modification non envoyée sera perdue", "3 modifications non envoyées seront perdues". */
export function unsentWarning(n: number): string {
  return `${counted(n, 'modification non envoyée', 'modifications non envoyées')} ${frenchPlural(n) ? 'seront perdues' : 'sera perdue'}`;
}

/** The line under it, agreed with the same count. */
export function unsentHint(n: number): string {
  return frenchPlural(n) ? 'Le service ne les a pas encore reçues. Annulez pour les garder.' : 'Le service ne l’a pas encore reçue. Annulez pour la garder.';
}
