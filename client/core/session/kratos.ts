import { hostRequest, readAnswerJson } from '../api';
import { kratosUrl } from '../config';
import { AuthError } from './AuthError';
import { loginRefusalText } from './identityMessages';
import { recordFromSession, type SessionRecord } from './record';

// Every identity call goes through the host, so it leaves with an empty Origin, and has
// the time limits of an API call; `read` runs within them.
function identityCall<T>(path: string, init: RequestInit, read: (response: Response) => Promise<T>): Promise<T> {
  return hostRequest({ kind: 'api', url: kratosUrl + path, init, read });
}

async function jsonOrNull(response: Response): Promise<unknown> {
  try {
    return await readAnswerJson(response);
  } catch {
    return null;
  }
}

/**
 * Sign in through the identity server's API login flow. E-mail and password go as typed.
 * Throw AuthError with the server's messages in French for refused credentials, an Error when the
 * flow cannot start, the time-limit error, and other transport failures unchanged.
 */
export async function passwordLogin(email: string, password: string): Promise<SessionRecord> {
  const flow = await identityCall('/self-service/login/api', { method: 'GET', headers: { Accept: 'application/json' } }, async (start) => {
    if (!start.ok) throw new Error(`initialisation du flux de connexion: ${start.status}`);
    return readAnswerJson<{ id?: unknown }>(start);
  });

  const submit: RequestInit = {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify({ method: 'password', identifier: email, password }),
  };
  const answer = await identityCall(`/self-service/login?flow=${encodeURIComponent(String(flow.id))}`, submit, async (submitted) => {
    if (!submitted.ok) {
      const text = loginRefusalText(await jsonOrNull(submitted));
      throw new AuthError(text === '' ? `Connexion refusée (${submitted.status})` : text);
    }
    return readAnswerJson<{ session_token?: unknown; session?: unknown }>(submitted);
  });
  if (typeof answer.session_token !== 'string' || answer.session_token === '') {
    throw new AuthError('Kratos n’a pas renvoyé de session_token');
  }
  return recordFromSession(answer.session, answer.session_token);
}

/**
 * Ask the identity server whether `token` is still a valid session. Return a fresh
 * record, or null when the server no longer accepts it (401, 403). Throw "whoami: {status}"
 * for other refusals, the time-limit error, and other transport failures unchanged.
 */
export async function whoami(token: string): Promise<SessionRecord | null> {
  return identityCall('/sessions/whoami', { method: 'GET', headers: { Authorization: `Bearer ${token}` } }, async (response) => {
    if (response.status === 401 || response.status === 403) return null;
    if (!response.ok) throw new Error(`whoami: ${response.status}`);
    return recordFromSession(await readAnswerJson(response), token);
  });
}

/** Revoke `token` at the identity server. Throw on refusal, time limit or transport failure. */
export async function logout(token: string): Promise<void> {
  const revoke: RequestInit = {
    method: 'DELETE',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ session_token: token }),
  };
  await identityCall('/self-service/logout/api', revoke, async (response) => {
    if (!response.ok) throw new Error(`logout: ${response.status}`);
  });
}
