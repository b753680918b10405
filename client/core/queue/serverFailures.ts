import { ApiError } from '../api';
import { failureText } from '../text';

/** How many 5xx answers an intent may get before it is set aside. */
export const SERVER_FAILURES_BEFORE_SET_ASIDE = 5;

// 5xx answers so far, by queue row id, for this page's life: a row leaves when its intent
// succeeds or is set aside. After a restart an intent gets its attempts afresh.
const counts = new Map<string, number>();

/** Whether a handler's failure is an answer of the service that says it failed itself (5xx). */
export function serverFailed(failure: unknown): failure is ApiError {
  return failure instanceof ApiError && failure.status >= 500 && failure.status <= 599;
}

/**
 * Count one more 5xx answer for the intent of `queueRowId`. Return the reason to set it
 * aside with once it has had its attempts, else null (it is retried).
 */
export function countServerFailure(queueRowId: string, failure: ApiError): string | null {
  const count = (counts.get(queueRowId) ?? 0) + 1;
  if (count < SERVER_FAILURES_BEFORE_SET_ASIDE) {
    counts.set(queueRowId, count);
    return null;
  }
  counts.delete(queueRowId);
  return `Échec du service à ${count} reprises : ${failureText(failure)}`;
}

/** Forget the 5xx answers of an intent that went through. */
export function forgetServerFailures(queueRowId: string): void {
  counts.delete(queueRowId);
}
