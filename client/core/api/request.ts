import { apiUrl } from '../config';
import { parseServiceJson } from '../text';
import { AnswerTooLarge, readAnswerJson, readAnswerText } from './answerBody';
import { ApiError } from './error';
import { hostRequest } from './hostRequest';
import { bearerTokenSignal, currentBearerToken } from './token';

function authorization(): Record<string, string> {
  const token = currentBearerToken();
  return token === null ? {} : { Authorization: `Bearer ${token}` };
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
}

/**
 * Send a JSON request to the business API. Return the parsed answer, or undefined for
 * 204. Throw ApiError for a status outside 200-299, "Réponse du service illisible" when a
 * success answer is not JSON, the size error past 8 MiB of answer, the time-limit error,
 * the cancellation when the bearer token changes before the answer, and a French error
 * for other transport failures.
 */
export function apiRequest<T = unknown>(
  path: string,
  method = 'GET',
  body?: unknown,
  options: RequestOptions = {},
): Promise<T | undefined> {
  const key: Record<string, string> = options.idempotencyKey === undefined ? {} : { 'Idempotency-Key': options.idempotencyKey };
  return hostRequest({
    kind: 'api',
    url: apiUrl + path,
    init: {
      method,
      headers: { 'Content-Type': 'application/json', ...authorization(), ...key },
      body: body === undefined ? undefined : JSON.stringify(body),
    },
    read: async (response) => {
      if (!response.ok) throw await failure(response, ['message']);
      return success<T>(response);
    },
    cancel: bearerTokenSignal(),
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
  return hostRequest({
    kind: 'upload',
    url: apiUrl + path,
    init: { method: 'POST', headers: authorization(), body: form },
    onUploadProgress: options.onProgress,
    read: async (response) => {
      if (!response.ok) throw await failure(response, ['error', 'message']);
      return success<T>(response);
    },
    cancel: bearerTokenSignal(),
  });
}
