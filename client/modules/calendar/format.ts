const capitalised = (text: string) => text.replace(/(^|\s)(\p{Ll})/gu, (_, space: string, letter: string) => space + letter.toUpperCase());

// Formats are built at each call: one built once would keep the time zone of that moment.
const format = (instant: Date, options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat('fr-FR', options).format(instant);

/** "Mai 2024". */
export const monthTitle = (month: Date): string => capitalised(format(month, { month: 'long', year: 'numeric' }));

/** "Lundi 6 Mai": weekday, day and month, no year. */
export const dayTitle = (day: Date): string => capitalised(format(day, { weekday: 'long', day: 'numeric', month: 'long' }));

/** "09:30", on the 24-hour clock. */
export const startTime = (instant: Date): string => format(instant, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });

export const WEEKDAYS = ['lun', 'mar', 'mer', 'jeu', 'ven', 'sam', 'dim'] as const;
