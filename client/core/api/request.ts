import { apiUrl } from '../config';
import { parseServiceJson } from '../text';
import { AnswerTooLarge, readAnswerJson, readAnswerText } from './answerBody';
import { ApiError } from './error';
import { hostRequest } from './hostRequest';
import { currentBearer, tokenRefused, type Bearer } from './token';

// The session a request is sent under: the one it was given, else the one held now.
function sender(given: Bearer | undefined): { headers: Record<string, string>; cancel: AbortSignal | undefined; token: string | null } {
  const bearer = given ?? currentBearer();
  if (bearer === null) return { headers: {}, cancel: undefined, token: null };
  return { headers: { Authorization: `Bearer ${bearer.token}` }, cancel: bearer.ended, token: bearer.token };
}

// A 401 says the session behind the token is over; whoever holds the session decides what follows.
async function refusal(response: Response, members: readonly string[], token: string | null): Promise<ApiError> {
  if (response.status === 401 && token !== null) tokenRefused(token);
  return failure(response, members);
}

// The first of `members` present and not null in a JSON-object body, else the raw text;
// the status text when that is empty. A body past the size bound is not read: the
// refusal keeps its status and says why its text is missing.
async function failure(response: Response, members: readonly string[]): Promise<ApiError> {
  let text: string;
  try {
    text = await readAnswerText(response);
  } catch (error) {
    if (error instanceof AnswerTooLarge) return new ApiError(response.status, error.message);
    throw error;
  }
  let message = text;
  try {
    const parsed = parseServiceJson(text);
    if (typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed)) {
      const record = parsed as Record<string, unknown>;
      const found = members.map((member) => record[member]).find((value) => value != null);
      if (found !== undefined) message = typeof found === 'string' ? found : JSON.stringify(found);
    }
  } catch {
    // Not JSON (or nested past reading): the raw text is the message.
  }
  return new ApiError(response.status, message === '' ? response.statusText : message);
}

async function success<T>(response: Response): Promise<T | undefined> {
  if (response.status === 204) return undefined;
  return readAnswerJson<T>(response);
}

/** Per-call choices of a JSON request. */
export interface RequestOptions {
  /** Sent as `Idempotency-Key`: the service applies a write carrying the same key once. */
  idempotencyKey?: string;
  /**
   * The session the call belongs to (queued work sent later): its token is sent, and the
   * call is refused, or given up, once that session has ended. The session held now by default.
   */
  bearer?: Bearer;
}

/**
 * Send a JSON request to the business API. Return the parsed answer, or undefined for
 * 204. Throw ApiError for a status outside 200-299, "Réponse du service illisible" when a
 * success answer is not JSON, the size error past 8 MiB of answer, the time-limit error,
 * the cancellation when the session it is sent under ends before the answer (at once when
 * it has ended already), and a French error for other transport failures.
 */
export function apiRequest<T = unknown>(
  path: string,
  method = 'GET',
  body?: unknown,
  options: RequestOptions = {},
): Promise<T | undefined> {
  const key: Record<string, string> = options.idempotencyKey === undefined ? {} : { 'Idempotency-Key': options.idempotencyKey };
  const as = sender(options.bearer);
  return hostRequest({
    kind: 'api',
    url: apiUrl + path,
    init: {
      method,
      headers: { 'Content-Type': 'application/json', ...as.headers, ...key },
      body: body === undefined ? undefined : JSON.stringify(body),
    },
    read: async (response) => {
      if (!response.ok) throw await refusal(response, ['message'], as.token);
      return success<T>(response);
    },
    cancel: as.cancel,
  });
}

/** Per-call choices of an upload. */
export interface UploadOptions {
  /** Told how far the form has gone, from 0 to 1, while it is read and sent. */
  onProgress?: (fraction: number) => void;
}

/**
 * POST a multipart form to the business API; the form's encoding sets the content type.
 * Same results as apiRequest, with the longer time limits of an upload, but an error
 * body's `error` member wins over `message`.
 */
export function apiUpload<T = unknown>(path: string, form: FormData, options: UploadOptions = {}): Promise<T | undefined> {
  const as = sender(undefined);
  return hostRequest({
    kind: 'upload',
    url: apiUrl + path,
    init: { method: 'POST', headers: as.headers, body: form },
    onUploadProgress: options.onProgress,
    read: async (response) => {
      if (!response.ok) throw await refusal(response, ['error', 'message'], as.token);
      return success<T>(response);
    },
    cancel: as.cancel,
  });
}
