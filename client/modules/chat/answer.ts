import { nestedTooDeep, UNREADABLE_ANSWER } from '../../core/text';

/** What the answer reads as when the stream carried no text at all. */
export const EMPTY_ANSWER = '(réponse vide)';

// An answer is text for a person to read; a body this large is not one.
export const MAX_ANSWER_BODY_BYTES = 8 * 1024 * 1024;

/**
 * The answer carried by a Server-Sent Events body: the `content` of every "data:" line
 * that holds a JSON object, in order. The end marker, empty data and lines that are not
 * JSON are skipped; a line ending in a carriage return reads like one without. Throw
 * "Réponse du service illisible" for a line nested deeper than any answer is.
 */
export function answerFromEvents(body: string): string {
  let answer = '';
  for (const raw of body.split('\n')) {
    const line = raw.trim();
    if (!line.startsWith('data:')) continue;
    const data = line.slice(5).trim();
    if (data === '' || data === '[DONE]') continue;
    answer += contentOf(data);
  }
  return answer === '' ? EMPTY_ANSWER : answer;
}

function contentOf(data: string): string {
  if (nestedTooDeep(data)) throw new Error(UNREADABLE_ANSWER);
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    return '';
  }
  if (typeof parsed !== 'object' || parsed === null) return '';
  const content = (parsed as { content?: unknown }).content;
  if (content === undefined || content === null) return '';
  return typeof content === 'string' ? content : String(content);
}

/**
 * The whole answer of a chat response once its body has ended. A failed status fails with
 * "assistant indisponible (status)"; a body past the size bound fails rather than grow.
 * `onPiece` is told of every piece of the body as it arrives.
 */
export async function readAnswer(response: Response, onPiece: () => void = () => undefined): Promise<string> {
  if (!response.ok) throw new Error(`assistant indisponible (${response.status})`);
  if (!response.body) return answerFromEvents(await response.text());
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let body = '';
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    onPiece();
    size += value.byteLength;
    if (size > MAX_ANSWER_BODY_BYTES) {
      await reader.cancel();
      throw new Error('réponse de l’assistant trop longue');
    }
    body += decoder.decode(value, { stream: true });
  }
  body += decoder.decode();
  return answerFromEvents(body);
}
