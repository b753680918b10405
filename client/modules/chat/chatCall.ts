import { currentBearerToken } from '../../core/api/token';
import { apiUrl } from '../../core/config';
import { readAnswer } from './answer';
import type { ChatMessage } from './store';

export const CHAT_PATH = '/api/v1/chat/stream';

/**
 * Ask the service's assistant about a whole conversation and wait for its complete
 * answer. This goes through the page's own fetch, not the host bridge, so that the
 * answer arrives as the event stream the service sends.
 */
export async function askAssistant(
  messages: ChatMessage[],
  fetchImpl: typeof fetch = fetch,
  token: string | null = currentBearerToken(),
): Promise<string> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  if (token !== null) headers.Authorization = `Bearer ${token}`;
  const response = await fetchImpl(`${apiUrl}${CHAT_PATH}`, {
    method: 'POST',
    headers,
    body: JSON.stringify({ messages: messages.map(({ role, content }) => ({ role, content })) }),
  });
  return readAnswer(response);
}
