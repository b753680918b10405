/**
 * How a failure reads in a view: "Name: message" for an error, the text form of any
 * other thrown value (a bridge refusal is a bare string).
 */
export function errorText(error: unknown): string {
  return error instanceof Error ? `${error.name}: ${error.message}` : String(error);
}
