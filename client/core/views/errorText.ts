import { cutServiceText } from '../text';

/**
 * How a failure reads in a view: "Name: message" for an error, the text form of any
 * other thrown value (a bridge refusal is a bare string); a service's long text is cut.
 */
export function errorText(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${cutServiceText(error.message)}` : cutServiceText(String(error));
}
