/** Text as searches and header names compare it: accents removed, lower case. */
export const fold = (text: string): string => text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase();
