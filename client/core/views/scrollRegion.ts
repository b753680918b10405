/**
 * The attributes of a box that scrolls content with nothing focusable in it: a Tab stop,
 * so that the keyboard can scroll it with the arrows, and a name said when it is reached.
 */
export const scrollRegion = (label: string) => ({ role: 'region', 'aria-label': label, tabIndex: 0 }) as const;
