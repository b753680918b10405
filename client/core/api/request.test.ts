// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { headerValues, installFakeHttp, removeFakeBridge, type FakeAnswer } from '../../testing/fakeBridge';
import { apiUrl } from '../config';
import { passwordLogin, whoami } from '../session/kratos';
import { ANSWER_TOO_LARGE, MAX_ANSWER_BYTES } from './answerBody';
import { ApiError } from './error';
import { api } from './facade';
import { setBearerToken } from './token';

beforeEach(() => setBearerToken(null));
afterEach(removeFakeBridge);

function answering(answer: FakeAnswer) {
  return installFakeHttp(() => answer);
}

async function refusal(call: () => Promise<unknown>): Promise<ApiError> {
  const error = await call().then(
    () => undefined,
    (failure: unknown) => failure,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

const form = () => {
  const data = new FormData();
  data.append('file', new Blob(['x']), 'x.csv');
  return data;
};

describe('api requests', () => {
  it.each([
    ['get', () => api.get('/api/v1/a?q=1'), 'GET', null],
    ['post', () => api.post('/api/v1/a', { n: 1 }), 'POST', '{"n":1}'],
    ['put', () => api.put('/api/v1/a', null), 'PUT', 'null'],
    ['patch', () => api.patch('/api/v1/a', [1]), 'PATCH', '[1]'],
    ['del', () => api.del('/api/v1/a'), 'DELETE', null],
  ])('%s sends JSON to the API with an empty Origin', async (_, call, method, body) => {
    const { requests } = answering({ body: ['{}'] });
    await call();
    const [sent] = requests;
    expect(sent!.method).toBe(method);
    expect(sent!.url).toMatch(new RegExp(`^${apiUrl}/api/v1/a`));
    expect(sent!.data && new TextDecoder().decode(sent!.data)).toBe(body);
    expect(headerValues(sent!, 'content-type')).toEqual(['application/json']);
    expect(headerValues(sent!, 'origin')).toEqual(['']);
  });

  it('sends an idempotency key only when the call gives one', async () => {
    const { requests } = answering({ body: ['{}'] });
    await api.post('/api/v1/a', {}, { idempotencyKey: 'row-1' });
    await api.patch('/api/v1/a', {}, { idempotencyKey: undefined });
    await api.del('/api/v1/a', { idempotencyKey: 'row-2' });
    expect(requests.map((sent) => headerValues(sent, 'idempotency-key'))).toEqual([['row-1'], [], ['row-2']]);
  });

  it('carries the bearer token only while one is held', async () => {
    const { requests } = answering({ body: ['{}'] });
    await api.get('/api/v1/a');
    await api.upload('/api/v1/u', form());
    setBearerToken('tok-1');
    await api.get('/api/v1/a');
    await api.upload('/api/v1/u', form());

    expect(requests.map((sent) => headerValues(sent, 'authorization'))).toEqual([[], [], ['Bearer tok-1'], ['Bearer tok-1']]);
  });

  it('uploads the form with its own multipart type and no JSON type', async () => {
    const { requests } = answering({ body: ['{"id":"d1"}'] });
    expect(await api.upload('/api/v1/documents/upload', form())).toEqual({ id: 'd1' });
    expect(requests[0]!.method).toBe('POST');
    expect(headerValues(requests[0]!, 'content-type')[0]).toMatch(/^multipart\/form-data; boundary=/);
    expect(headerValues(requests[0]!, 'origin')).toEqual(['']);
  });

  it('returns the parsed answer, nothing for 204, and fails on an empty 200', async () => {
    answering({ body: ['{"items":', '[1,2]}'] });
    expect(await api.get('/api/v1/a')).toEqual({ items: [1, 2] });

    const noContent = answering({ status: 204, statusText: 'No Content' });
    expect(await api.post('/api/v1/a', {})).toBeUndefined();
    expect(noContent.calls.map((c) => c.cmd)).not.toContain('plugin:http|fetch_read_body');

    answering({ body: [] });
    await expect(api.get('/api/v1/a')).rejects.toThrow('Réponse du service illisible');
  });
});

const deep = (depth: number) => `${'['.repeat(depth)}${']'.repeat(depth)}`;

describe('answers the client cannot read', () => {
  it.each([
    ['an API call', () => api.get('/api/v1/a')],
    ['an upload', () => api.upload('/api/v1/u', form())],
    ['the identity check', () => whoami('tok')],
  ])('%s fails in French, not with the engine’s parse error', async (_, call) => {
    for (const body of ['', '{"oops', '<html>', deep(500_000)]) {
      answering({ body: [body] });
      const failure: unknown = await call().catch((error: unknown) => error);
      expect(failure).not.toBeInstanceOf(SyntaxError);
      expect(failure).toMatchObject({ name: 'Error', message: 'Réponse du service illisible' });
    }
  });

  it('reads an answer nested as deep as the services nest', async () => {
    answering({ body: [`{"a":${deep(60)}}`] });
    expect(JSON.stringify(await api.get('/api/v1/a'))).toBe(`{"a":${deep(60)}}`);
  });

  it('takes a refusal nested past reading as its raw text', async () => {
    const body = `{"message":${deep(500_000)}}`;
    answering({ status: 400, statusText: 'Bad Request', body: [body] });
    expect(await refusal(() => api.get('/api/v1/a'))).toMatchObject({ status: 400, message: `${body.slice(0, 300)}…` });
  });
});

describe('answer size', () => {
  const MiB = 1024 * 1024;
  const piece = (n: number) => new Uint8Array(n).fill(0x61);
  const reads = (calls: { cmd: string }[]) => calls.filter((c) => c.cmd === 'plugin:http|fetch_read_body').length;
  const cancels = (calls: { cmd: string }[]) => calls.filter((c) => c.cmd === 'plugin:http|fetch_cancel_body').length;

  it('takes an answer of the whole bound', async () => {
    const quarter = MAX_ANSWER_BYTES / 4;
    answering({ body: ['"', piece(quarter - 1), piece(quarter), piece(quarter), piece(quarter - 1), '"'] });
    expect(((await api.get<string>('/api/v1/a')) ?? '').length).toBe(MAX_ANSWER_BYTES - 2);
  });

  it.each([
    ['an API call', () => api.get('/api/v1/a')],
    ['an upload', () => api.upload('/api/v1/u', form())],
    ['the identity check', () => whoami('tok')],
  ])('%s stops reading past 8 MiB and gives the rest of the body up', async (_, call) => {
    const { calls } = answering({ body: ['[', piece(3 * MiB), piece(3 * MiB), piece(3 * MiB), piece(3 * MiB), ']'] });
    await expect(call()).rejects.toThrow(ANSWER_TOO_LARGE);
    // The piece past the bound, and at most the one asked for ahead of it.
    expect(reads(calls)).toBeGreaterThanOrEqual(4);
    expect(reads(calls)).toBeLessThanOrEqual(5);
    expect(cancels(calls)).toBe(1);
  });

  it('refuses an answer that declares more than 8 MiB without reading it', async () => {
    const { calls } = answering({ headers: [['Content-Length', String(MAX_ANSWER_BYTES + 1)]], body: ['[]'] });
    await expect(api.get('/api/v1/a')).rejects.toThrow(ANSWER_TOO_LARGE);
    expect(reads(calls)).toBe(0);
    expect(cancels(calls)).toBe(1);
  });

  it('keeps the status of a refusal too large to read', async () => {
    answering({ status: 413, statusText: 'Payload Too Large', body: ['{"message":"', piece(5 * MiB), piece(5 * MiB), '"}'] });
    expect(await refusal(() => api.post('/api/v1/a', {}))).toMatchObject({ status: 413, message: ANSWER_TOO_LARGE });
  });
});

describe('api refusals', () => {
  it.each([
    ['message member', '{"message":"Bail introuvable"}', 'Bail introuvable'],
    ['plain text', 'Service indisponible', 'Service indisponible'],
    ['empty body', '', 'Not Found'],
    ['null message', '{"message":null,"code":7}', '{"message":null,"code":7}'],
    ['absent message', '{"error":"x"}', '{"error":"x"}'],
    ['empty message', '{"message":""}', 'Not Found'],
    ['JSON that is not an object', '"oops"', '"oops"'],
  ])('JSON request, %s', async (_, body, message) => {
    answering({ status: 404, statusText: 'Not Found', body: [body] });
    const error = await refusal(() => api.get('/api/v1/a'));
    expect(error).toMatchObject({ name: 'ApiError', status: 404, message });
    expect(String(error)).toBe(`ApiError: ${message}`);
  });

  it.each([
    ['error and message', '{"error":"Fichier trop gros","message":"other"}', 'Fichier trop gros'],
    ['null error', '{"error":null,"message":"Format refusé"}', 'Format refusé'],
    ['neither', '{"detail":"x"}', '{"detail":"x"}'],
    ['empty error', '{"error":""}', 'Payload Too Large'],
  ])('upload, %s', async (_, body, message) => {
    answering({ status: 413, statusText: 'Payload Too Large', body: [body] });
    expect(await refusal(() => api.upload('/api/v1/u', form()))).toMatchObject({ status: 413, message });
  });
});

describe('api time limits', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
  afterEach(() => vi.useRealTimers());

  it.each([
    ['an API call', () => api.get('/api/v1/a'), 10_000, 30_000],
    ['an upload', () => api.upload('/api/v1/u', form()), 10_000, 300_000],
    ['a sign-in', () => passwordLogin('a@b.c', 'pw'), 10_000, 30_000],
  ])('%s to a server that never answers fails at its limit and frees the request', async (_, call, connectMs, totalMs) => {
    const { calls, requests } = answering({ hangs: true });
    let outcome: unknown = 'pending';
    void call().then(
      () => (outcome = 'answered'),
      (failure: unknown) => (outcome = failure),
    );
    await vi.advanceTimersByTimeAsync(totalMs - 1);
    expect(outcome).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toMatchObject({ message: `Le serveur n’a pas répondu à temps (délai de ${totalMs / 1000} s dépassé)` });
    expect(requests[0]!.connectTimeout).toBe(connectMs);
    expect(calls.map((c) => c.cmd)).toContain('plugin:http|fetch_cancel');
  });

  it.each([
    ['Connection timed out after 10001 milliseconds', 'Le serveur est injoignable (connexion non établie en 10 s)'],
    ['Failed to connect to 127.0.0.1 port 8470 after 10002 ms: Timeout was reached', 'Le serveur est injoignable (connexion non établie en 10 s)'],
    ['Connection refused', 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez'],
    ['Could not resolve host: api.example.com', 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez'],
    ['url not allowed on the configured scope: http://x', 'Adresse refusée par le programme : elle ne fait pas partie des services autorisés'],
  ])('host failure "%s" reads as "%s"', async (hostText, shown) => {
    installFakeHttp(() => {
      throw hostText;
    });
    const failure: unknown = await api.get('/api/v1/a').catch((error: unknown) => error);
    expect(failure instanceof Error ? failure.message : failure).toBe(shown);
  });

  it.each([
    ['an API call', () => api.get('/api/v1/a')],
    ['a sign-in', () => passwordLogin('a@b.c', 'pw')],
  ])('%s whose answer breaks off fails with a French text', async (_, call) => {
    answering({ body: ['{"partial":'], breaksWith: 'transfer closed with 742 bytes remaining to read' });
    const failure: unknown = await call().catch((error: unknown) => error);
    expect(failure).toMatchObject({ message: 'La réponse du serveur a été interrompue avant la fin ; réessayez.' });
  });

  it('gives up a call at once when the bearer token changes', async () => {
    setBearerToken('tok-1');
    const { calls } = answering({ hangs: true });
    const call = api.get('/api/v1/a');
    await vi.advanceTimersByTimeAsync(0);
    setBearerToken(null);
    await expect(call).rejects.toThrow('Requête annulée : la session a pris fin');
    expect(calls.map((c) => c.cmd)).toContain('plugin:http|fetch_cancel');
  });
});
