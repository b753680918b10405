const figures = new Intl.NumberFormat('fr-FR');

/** Whether French puts what is counted in the plural: from 2 on; 0 and 1 take the singular. */
export const frenchPlural = (n: number): boolean => Math.abs(n) >= 2;

/** `n` in French figures and what it counts, agreed: "0 lot", "1 lot", "2 lots", "1 200 baux". */
export function counted(n: number, singular: string, plural = `${singular}s`): string {
  return `${figures.format(n)} ${frenchPlural(n) ? plural : singular}`;
}
