/** The priority an item is drawn with: its number, 3 when the column is empty. */
export function displayPriority(priority: string | null | undefined): number {
  return priority === null || priority === undefined || priority === '' ? 3 : Number(priority);
}

/** Colour token of a priority: 1 critical, 2 high, 3 normal, anything else info. */
export function priorityColour(priority: string | null | undefined): string {
  switch (displayPriority(priority)) {
    case 1:
      return '--color-critical';
    case 2:
      return '--color-high';
    case 3:
      return '--color-normal';
    default:
      return '--color-info';
  }
}
