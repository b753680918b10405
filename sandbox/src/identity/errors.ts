import type { ServerResponse } from "node:http";
import { sendJson } from "../util/http.js";

interface ErrorBody { id?: string; code: number; status: string; reason?: string; message: string }

/** Error envelope of the identity server: members left out when empty, plain JSON content type. */
export function sendError(res: ServerResponse, error: ErrorBody, extra: Record<string, unknown> = {}): void {
  sendJson(res, error.code, { error, ...extra }, "application/json");
}

export const errors = {
  malformedFlow: (): ErrorBody => ({ code: 400, status: "Bad Request", reason: "The flow query parameter is missing or malformed.", message: "The request was malformed or contained invalid parameters" }),
  malformedBody: (reason: string): ErrorBody => ({ code: 400, status: "Bad Request", reason: `Unable to decode JSON payload: ${reason}`, message: "The request was malformed or contained invalid parameters" }),
  notFound: (): ErrorBody => ({ code: 404, status: "Not Found", message: "Unable to locate the resource" }),
  alreadyLoggedIn: (): ErrorBody => ({
    id: "session_already_available", code: 400, status: "Bad Request",
    reason: "A valid session was detected and thus login is not possible. Did you forget to set `?refresh=true`?",
    message: "you are already logged in",
  }),
  flowExpired: (minutesAgo: number): ErrorBody => ({
    id: "self_service_flow_expired", code: 410, status: "Gone",
    reason: `The self-service flow expired ${minutesAgo.toFixed(2)} minutes ago, initialize a new one.`,
    message: "self-service flow expired",
  }),
  disabled: (): ErrorBody => ({ code: 401, status: "Unauthorized", reason: "This account was disabled.", message: "identity is disabled" }),
  noSession: (): ErrorBody => ({ code: 401, status: "Unauthorized", reason: "No valid session credentials found in the request.", message: "The request could not be authorized" }),
  unknownToken: (): ErrorBody => ({ code: 403, status: "Forbidden", reason: "The provided Ory Session Token could not be found, is invalid, or otherwise malformed.", message: "The requested action was forbidden" }),
  methodNotAllowed: (): ErrorBody => ({ code: 405, status: "Method Not Allowed", message: "The requested method is not allowed" }),
  internal: (): ErrorBody => ({ code: 500, status: "Internal Server Error", message: "An internal server error occurred, please contact the system administrator" }),
};

export const uiTexts = {
  invalidCredentials: { id: 4000006, text: "The provided credentials are invalid, check for spelling mistakes in your password or username, email address, or phone number.", type: "error" as const },
  noStrategy: { id: 4010002, text: "Could not find a strategy to log you in with. Did you fill out the form correctly?", type: "error" as const },
  missing: (property: string) => ({ id: 4000002, text: `Property ${property} is missing.`, type: "error" as const, context: { property } }),
};
