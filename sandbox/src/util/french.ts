import type { LocalDate, Month } from "./months.js";

/** Numbers, amounts and dates written out in French, as a rent receipt states them. */

const monthNames = ["janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre", "novembre", "décembre"];

/** "mars 2025" */
export const monthInWords = (m: Month): string => `${monthNames[m.month - 1]} ${m.year}`;

/** "1er mars 2025", "15 mars 2025" */
export const dateInWords = (d: LocalDate): string => `${d.day === 1 ? "1er" : d.day} ${monthInWords(d)}`;

const euroFormat = new Intl.NumberFormat("fr-FR", { style: "currency", currency: "EUR", minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** "1 250,50 €", with the locale's no-break spaces; exact for any whole number of cents. */
export const eurosInFigures = (cents: number): string => euroFormat.format(cents / 100);

const units = ["zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix",
  "onze", "douze", "treize", "quatorze", "quinze", "seize"];
const tens = ["", "dix", "vingt", "trente", "quarante", "cinquante", "soixante"];

/** 0–99. `final`: nothing follows, so 80 keeps its plural ("quatre-vingts" but "quatre-vingt mille"). */
function belowHundred(n: number, final: boolean): string {
  if (n <= 16) return units[n];
  if (n < 20) return `dix-${units[n - 10]}`;
  const ten = Math.floor(n / 10), unit = n % 10;
  if (ten === 7 || ten === 9) {
    const base = ten === 7 ? "soixante" : "quatre-vingt";
    return ten === 7 && unit === 1 ? "soixante et onze" : `${base}-${belowHundred(10 + unit, final)}`;
  }
  if (ten === 8) return unit === 0 ? (final ? "quatre-vingts" : "quatre-vingt") : `quatre-vingt-${units[unit]}`;
  if (unit === 0) return tens[ten];
  return unit === 1 ? `${tens[ten]} et un` : `${tens[ten]}-${units[unit]}`;
}

/** 1–999 */
function belowThousand(n: number, final: boolean): string {
  const hundreds = Math.floor(n / 100), rest = n % 100;
  if (hundreds === 0) return belowHundred(rest, final);
  const head = hundreds === 1 ? "cent" : `${units[hundreds]} cent${rest === 0 && final ? "s" : ""}`;
  return rest === 0 ? head : `${head} ${belowHundred(rest, final)}`;
}

const largest = 1e12;

/**
 * A whole number from 0 to 999 999 999 999 in words, traditional spelling: "vingt et un",
 * "quatre-vingts", "deux cents", "deux cent un", "mille", "deux millions". Throws RangeError
 * outside that range.
 */
export function numberInWords(n: number): string {
  if (!Number.isInteger(n) || n < 0 || n >= largest) throw new RangeError(`cannot write ${n} in words`);
  if (n === 0) return units[0];
  const billions = Math.floor(n / 1e9), millions = Math.floor(n / 1e6) % 1000;
  const thousands = Math.floor(n / 1000) % 1000, rest = n % 1000;
  const words: string[] = [];
  // "million" and "milliard" are nouns: the number before them is final and they take a plural.
  if (billions) words.push(belowThousand(billions, true), billions > 1 ? "milliards" : "milliard");
  if (millions) words.push(belowThousand(millions, true), millions > 1 ? "millions" : "million");
  // "mille" is invariable, and "cent"/"vingt" before it keep no plural; "un mille" is just "mille".
  if (thousands) words.push(...(thousands === 1 ? [] : [belowThousand(thousands, false)]), "mille");
  if (rest) words.push(belowThousand(rest, true));
  return words.join(" ");
}

/** "mille deux cent cinquante euros et cinquante centimes", "un euro", "un million d’euros". */
export function eurosInWords(cents: number): string {
  if (!Number.isInteger(cents) || cents < 0) throw new RangeError(`cannot write ${cents} cents in words`);
  const euros = Math.floor(cents / 100), rest = cents % 100;
  const centimes = `${numberInWords(rest)} centime${rest > 1 ? "s" : ""}`;
  if (euros === 0 && rest > 0) return centimes;
  const words = numberInWords(euros);
  const unit = euros <= 1 ? " euro" : /(million|milliard)s?$/.test(words) ? " d’euros" : " euros";
  return rest === 0 ? words + unit : `${words}${unit} et ${centimes}`;
}
