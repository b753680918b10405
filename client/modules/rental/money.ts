const wholeEuros = new Intl.NumberFormat('fr-FR', {
  style: 'currency',
  currency: 'EUR',
  minimumFractionDigits: 0,
  maximumFractionDigits: 0,
});

const readCents = (cents: unknown): number => (typeof cents === 'number' && Number.isFinite(cents) ? cents : 0);

/**
 * "1 250 €": cents as whole euros the way French writes them, rounded half away from zero
 * (never "-0 €"). A missing or unreadable amount counts as 0.
 */
export function euros(cents: number | null | undefined): string {
  const value = readCents(cents) / 100;
  const whole = Math.sign(value) * Math.round(Math.abs(value));
  return wholeEuros.format(whole === 0 ? 0 : whole);
}
