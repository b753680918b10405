import { ApiError, UNREACHABLE } from '../api';
import { cutServiceText } from '../text';

/**
 * What the user reads where an action of theirs did not go through: the service's own
 * message for a refusal (its status when it said nothing), the client's French text for
 * its own failures (time limit, service out of reach, refused link, unreadable answer),
 * and, for anything else (an engine's English error, a bare value), that the service could
 * not be reached.
 */
export function refusalText(failure: unknown): string {
  if (failure instanceof ApiError) {
    const message = failure.message.trim();
    return message === '' ? `Refusé par le service (statut ${failure.status})` : message;
  }
  // The client's own failures are plain errors (or their subclasses' own name) in French; an
  // engine's TypeError ("Failed to fetch") is not shown.
  if (failure instanceof Error && failure.name === 'Error' && failure.message.trim() !== '') return cutServiceText(failure.message.trim());
  return UNREACHABLE;
}
