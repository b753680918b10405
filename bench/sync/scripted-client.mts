// The floor of a first sync: a plain script, no browser, no SQLite, signs in as the
// benchmark user, takes a sync token from the business API as the app does, and reads the
// sync stream (HTTP, NDJSON) of its organisation up to the first complete checkpoint,
// applying each operation to an in-memory map of rows.
//
//   node --import tsx bench/sync/scripted-client.mts <e-mail> <password>   (from e2e/)

import { pathToFileURL } from 'node:url';
import { apiUrl, kratosUrl, syncUrl } from '../../e2e/lib/deployment.ts';

/** The tables the app's figures count. */
export const countedTables = ['actionable_items', 'leases', 'rent_payments', 'events'];

export interface ScriptedSync {
  signInSeconds: number;
  /** Rows of the counted tables at the first complete checkpoint. */
  rows: number;
  operations: number;
  /** From the sync token request to the first complete checkpoint. */
  seconds: number;
}

// A stream line longer than this is refused rather than held.
const maxLineBytes = 64 * 1024 * 1024;
// A service that hangs fails the baseline instead of holding the benchmark for ever.
const requestTimeoutMs = 30_000;

async function json(response: Response, what: string): Promise<Record<string, unknown>> {
  if (!response.ok) throw new Error(`${what}: ${response.status} ${(await response.text()).slice(0, 200)}`);
  const body = (await response.json()) as unknown;
  if (typeof body !== 'object' || body === null) throw new Error(`${what}: not a JSON object`);
  return body as Record<string, unknown>;
}

/** A session token of the identity server's API login flow. */
export async function signIn(email: string, password: string): Promise<string> {
  const flow = await json(
    await fetch(`${kratosUrl}/self-service/login/api`, { headers: { accept: 'application/json' }, signal: AbortSignal.timeout(requestTimeoutMs) }),
    'login flow',
  );
  const answer = await json(
    await fetch(`${kratosUrl}/self-service/login?flow=${encodeURIComponent(String(flow.id))}`, {
      method: 'POST',
      headers: { 'content-type': 'application/json', accept: 'application/json' },
      body: JSON.stringify({ method: 'password', identifier: email, password }),
      signal: AbortSignal.timeout(requestTimeoutMs),
    }),
    'login',
  );
  if (typeof answer.session_token !== 'string') throw new Error('login: no session_token');
  return answer.session_token;
}

/** A sync token for the session, from the business API, as the app's connector asks for it. */
export async function syncToken(sessionToken: string): Promise<string> {
  const answer = await json(
    await fetch(`${apiUrl}/api/v1/sync/token`, { headers: { authorization: `Bearer ${sessionToken}` }, signal: AbortSignal.timeout(requestTimeoutMs) }),
    'sync token',
  );
  if (typeof answer.token !== 'string') throw new Error('sync token: no token');
  return answer.token;
}

/** Signs in, then times the first sync to its first complete checkpoint, given up after `timeoutMs`. */
export async function scriptedFirstSync(email: string, password: string, timeoutMs = 600_000): Promise<ScriptedSync> {
  const signInStarted = performance.now();
  const session = await signIn(email, password);
  const started = performance.now();
  const token = await syncToken(session);
  const response = await fetch(`${syncUrl}/sync/stream`, {
    method: 'POST',
    headers: { authorization: `Token ${token}`, 'content-type': 'application/json', accept: 'application/x-ndjson' },
    body: JSON.stringify({ buckets: [], client_id: `bench-script-${process.pid}`, include_checksum: true, raw_data: true }),
    signal: AbortSignal.timeout(timeoutMs),
  });
  if (!response.ok || !response.body) throw new Error(`sync stream: ${response.status}`);

  const rows = new Map<string, boolean>();
  let operations = 0;
  let pending = '';
  const decoder = new TextDecoder();
  const reader = response.body.getReader();
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) throw new Error('the sync stream ended before a complete checkpoint');
      pending += decoder.decode(value, { stream: true });
      let start = 0;
      for (let end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
        const line = JSON.parse(pending.slice(start, end)) as Record<string, unknown>;
        start = end + 1;
        const data = (line.data as { data?: { op: string; object_type: string; object_id: string }[] } | undefined)?.data;
        for (const op of data ?? []) {
          operations++;
          const key = `${op.object_type}/${op.object_id}`;
          if (op.op === 'PUT') rows.set(key, countedTables.includes(op.object_type));
          else if (op.op === 'REMOVE') rows.delete(key);
        }
        if ('checkpoint_complete' in line) {
          const seconds = (performance.now() - started) / 1000;
          let counted = 0;
          for (const isCounted of rows.values()) if (isCounted) counted++;
          return { signInSeconds: (started - signInStarted) / 1000, rows: counted, operations, seconds };
        }
      }
      pending = pending.slice(start);
      if (pending.length > maxLineBytes) throw new Error(`a sync stream line longer than ${maxLineBytes} bytes`);
    }
  } finally {
    await reader.cancel().catch(() => undefined);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [email, password, seconds] = process.argv.slice(2);
  if (!email || !password) throw new Error('usage: scripted-client.mts <e-mail> <password> [time limit in seconds]');
  const r = await scriptedFirstSync(email, password, seconds ? Number(seconds) * 1000 : undefined);
  console.log(`scripted client: sign-in ${r.signInSeconds.toFixed(2)} s; first sync ${r.rows} rows (${r.operations} operations) in ${r.seconds.toFixed(2)} s = ${(r.rows / r.seconds).toFixed(0)} rows/s`);
}
