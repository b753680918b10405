import { failureText } from '../text';

/**
 * The French reason of a refusal for the user's role (a 403 answer of the business API),
 * or null for any other failure. A view says it once, without "Réessayer" (trying again
 * changes nothing), and disables the actions the same refusal would meet, with the reason
 * as their tooltip.
 */
export function roleRefusal(failure: unknown): string | null {
  if (!(failure instanceof Error) || failure.name !== 'ApiError' || (failure as { status?: unknown }).status !== 403) return null;
  return failureText(failure);
}
