import { parseServiceJson } from '../text';

/** The largest answer body the client takes in: no answer it asks for comes near it. */
export const MAX_ANSWER_BYTES = 8 * 1024 * 1024;

export const ANSWER_TOO_LARGE = 'Réponse du service trop volumineuse (plus de 8 Mio) : elle n’a pas été lue';

/** An answer refused for its size; its text is the French one above. */
export class AnswerTooLarge extends Error {
  constructor() {
    super(ANSWER_TOO_LARGE);
  }
}

function declaredLength(response: Response): number | null {
  const header = response.headers.get('content-length');
  if (header === null || !/^\d+$/.test(header.trim())) return null;
  return Number(header);
}

/**
 * The whole body of `response` as text, read piece by piece. Throw AnswerTooLarge, having
 * given up the rest of the body, as soon as it declares or reaches more than `limit`
 * bytes: a page that takes in hundreds of megabytes freezes or is killed.
 */
export async function readAnswerText(response: Response, limit: number = MAX_ANSWER_BYTES): Promise<string> {
  const body = response.body;
  if (body === null) return '';
  if ((declaredLength(response) ?? 0) > limit) {
    await body.cancel().catch(() => undefined);
    throw new AnswerTooLarge();
  }
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parts: string[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => undefined);
      throw new AnswerTooLarge();
    }
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return parts.join('');
}

/**
 * The JSON value of `response`'s body, read within the size bound. Throw AnswerTooLarge
 * past it and "Réponse du service illisible" when the body is not JSON (empty included).
 */
export async function readAnswerJson<T>(response: Response): Promise<T> {
  return parseServiceJson(await readAnswerText(response)) as T;
}
