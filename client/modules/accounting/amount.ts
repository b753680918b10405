// A finite number as JavaScript writes it at its shortest: digits, optional fraction,
// optional exponent ("1e-7", "1e+21").
const WRITTEN = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/;

/**
 * The value rounded to the cent, half away from zero, written with a point and no
 * grouping ("-12.50", "1234567.89"); a missing value counts as 0. Rounding works on
 * the shortest decimal form of the number, the one the service wrote, so 1.005 gives
 * "1.01" as a user reads it, not "1.00" as its binary approximation would.
 * Not-a-number and infinities, which no answer carries, are written as they are.
 */
export function centsText(value: number | null | undefined): string {
  const amount = value ?? 0;
  const written = WRITTEN.exec(String(Math.abs(amount)));
  if (!written) return String(amount);
  const [, whole = '', fraction = '', exponent = '0'] = written;
  let digits = whole + fraction;
  // Where the decimal point falls within `digits`; made to lie within them.
  let point = whole.length + Number(exponent);
  if (point < 0) {
    digits = '0'.repeat(-point) + digits;
    point = 0;
  }
  const kept = digits.slice(0, point + 2).padEnd(point + 2, '0');
  const roundUp = (digits[point + 2] ?? '0') >= '5';
  const cents = (BigInt(kept) + (roundUp ? 1n : 0n)).toString().padStart(3, '0');
  const sign = amount < 0 && /[1-9]/.test(cents) ? '-' : '';
  return `${sign}${cents.slice(0, -2)}.${cents.slice(-2)}`;
}

/** How every accounting amount reads: "1250.00 €", "-12.50 €", "0.00 €" when missing. */
export function formatAmount(value: number | null | undefined): string {
  return `${centsText(value)} €`;
}

/** The colour of what is still owed: critical while anything is owed, positive for nothing or an overpayment. */
export function outstandingTone(value: number | null | undefined): 'critical' | 'positive' {
  return (value ?? 0) > 0 ? 'critical' : 'positive';
}
