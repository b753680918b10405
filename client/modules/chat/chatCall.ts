import { currentBearerToken } from '../../core/api/token';
import { apiUrl } from '../../core/config';
import { readAnswer } from './answer';
import type { ChatMessage } from './store';

export const CHAT_PATH = '/api/v1/chat/stream';

/** How long the assistant may stay silent, before its answer starts or between two pieces. */
export const ASSISTANT_SILENCE_MS = 60_000;
/** How long a whole answer may take, however often its pieces come. */
export const ASSISTANT_DEADLINE_MS = 5 * 60_000;
export const SILENT_ASSISTANT = 'l’assistant ne répond plus';

/**
 * Ask the service's assistant about a whole conversation and wait for its complete
 * answer. This goes through the page's own fetch, not the host bridge, so that the
 * answer arrives as the event stream the service sends. A service that stays silent for
 * `silenceMs`, or has not finished its answer after `deadlineMs`, is given up on with
 * "l’assistant ne répond plus", so that the question can be asked again.
 */
export async function askAssistant(
  messages: ChatMessage[],
  fetchImpl: typeof fetch = fetch,
  token: string | null = currentBearerToken(),
  silenceMs: number = ASSISTANT_SILENCE_MS,
  deadlineMs: number = ASSISTANT_DEADLINE_MS,
): Promise<string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  const call = new AbortController();
  let silence: ReturnType<typeof setTimeout> | undefined;
  const heard = () => {
    clearTimeout(silence);
    silence = setTimeout(() => call.abort(), silenceMs);
  };
  heard();
  const deadline = setTimeout(() => call.abort(), deadlineMs);
  try {
    const response = await fetchImpl(`${apiUrl}${CHAT_PATH}`, {
      method: 'POST',
      headers,
      body: JSON.stringify({ messages: messages.map(({ role, content }) => ({ role, content })) }),
      signal: call.signal,
    });
    heard();
    return await readAnswer(response, heard);
  } catch (failure) {
    if (call.signal.aborted) throw new Error(SILENT_ASSISTANT, { cause: failure });
    throw failure;
  } finally {
    clearTimeout(silence);
    clearTimeout(deadline);
  }
}
