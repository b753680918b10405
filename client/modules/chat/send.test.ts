import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ASSISTANT_DEADLINE_MS, askAssistant, SILENT_ASSISTANT } from './chatCall';
import { failureText } from '../../core/text';
import { sendQuestion } from './send';
import { createConversationStore, type ChatMessage, type KeyValueStorage } from './store';

function memory(): KeyValueStorage {
  const values = new Map<string, string>();
  return { getItem: (key) => values.get(key) ?? null, setItem: (key, value) => void values.set(key, value) };
}

function deferred() {
  let resolve!: (answer: string) => void;
  let reject!: (failure: unknown) => void;
  const promise = new Promise<string>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

let count = 0;
const newStore = () => createConversationStore({ storage: memory(), newId: () => `c${++count}` });

describe('sending a question', () => {
  it('sends nothing for spaces and line breaks', () => {
    const store = newStore();
    const ask = vi.fn();
    expect(sendQuestion(store, '  \n \n', ask)).toBeNull();
    expect(ask).not.toHaveBeenCalled();
    expect(store.getState().conversations).toEqual([]);
  });

  it('makes a conversation when none is active, titled with the trimmed question', async () => {
    const store = newStore();
    const ask = vi.fn((history: ChatMessage[]) => Promise.resolve(`vu ${history.length}`));
    await sendQuestion(store, '  Quels incidents sont ouverts ?\n', ask);
    const [only] = store.getState().conversations;
    expect(store.getState().activeId).toBe(only?.id);
    expect(only?.title).toBe('Quels incidents sont ouverts ?');
    expect(ask).toHaveBeenCalledWith([{ role: 'user', content: 'Quels incidents sont ouverts ?' }]);
    expect(only?.messages).toEqual([
      { role: 'user', content: 'Quels incidents sont ouverts ?' },
      { role: 'assistant', content: 'vu 1' },
    ]);
  });

  it('sends the whole history and adds the answer where the question was asked', async () => {
    const store = newStore();
    const first = store.create();
    store.addMessage(first, { role: 'user', content: 'Q1' });
    store.addMessage(first, { role: 'assistant', content: 'R1' });
    const pending = deferred();
    const ask = vi.fn(() => pending.promise);
    const done = sendQuestion(store, 'Q2', ask);
    const other = store.create();
    pending.resolve('R2');
    expect(await done).toBeNull();
    expect(ask).toHaveBeenCalledWith([
      { role: 'user', content: 'Q1' },
      { role: 'assistant', content: 'R1' },
      { role: 'user', content: 'Q2' },
    ]);
    const state = store.getState();
    expect(state.activeId).toBe(other);
    expect(state.conversations.find((c) => c.id === first)?.messages.map((m) => m.content)).toEqual(['Q1', 'R1', 'Q2', 'R2']);
    expect(state.conversations.find((c) => c.id === other)?.messages).toEqual([]);
  });

  it('drops the answer when its conversation was deleted meanwhile', async () => {
    const store = newStore();
    const pending = deferred();
    const done = sendQuestion(store, 'Q', () => pending.promise);
    const id = store.getState().activeId ?? '';
    store.remove(id);
    pending.resolve('R');
    expect(await done).toBeNull();
    expect(store.getState().conversations).toEqual([]);
  });

  it.each([
    ['an error gives its message', new Error('assistant indisponible (503)'), 'assistant indisponible (503)'],
    ['anything else its text form', 'réseau coupé', 'réseau coupé'],
    ['a long text is cut', 'r'.repeat(1_000_000), `${'r'.repeat(300)}…`],
    ['the engine’s own text for a service out of reach reads in French', new TypeError('Failed to fetch'), 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez'],
  ])('a failure takes the question back out of the thread: %s', async (_, failure, text) => {
    const store = newStore();
    expect(await sendQuestion(store, 'Q', () => Promise.reject(failure))).toBe(text);
    expect(store.getState().conversations[0]).toMatchObject({ messages: [], title: 'Nouvelle conversation' });
    expect(failureText(failure)).toBe(text);
    // Sent again, it is in the thread once.
    await sendQuestion(store, 'Q', () => Promise.resolve('R'));
    expect(store.getState().conversations[0]?.messages).toEqual([
      { role: 'user', content: 'Q' },
      { role: 'assistant', content: 'R' },
    ]);
  });
});

describe('the chat call', () => {
  it.each([
    ['with a token', 'jeton', { 'Content-Type': 'application/json', Authorization: 'Bearer jeton' }],
    ['without a token', null, { 'Content-Type': 'application/json' }],
  ])('posts the messages %s', async (_, token, headers) => {
    const fetchImpl = vi.fn(() => Promise.resolve(new Response('data: {"content":"ok"}\ndata: [DONE]\n')));
    const history: ChatMessage[] = [{ role: 'user', content: 'Q' }];
    await expect(askAssistant(history, fetchImpl as unknown as typeof fetch, token)).resolves.toBe('ok');
    expect(fetchImpl).toHaveBeenCalledWith(expect.stringMatching(/\/api\/v1\/chat\/stream$/), {
      method: 'POST',
      headers,
      body: JSON.stringify({ messages: history }),
      signal: expect.any(AbortSignal),
    });
  });

  describe('a silent service', () => {
    const silenceMs = 1000;
    const history: ChatMessage[] = [{ role: 'user', content: 'Q' }];
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    /**
     * A service that sends `pieces` one every `everyMs`, then ends its answer if `ends`. Its
     * fetch behaves as the page's does on abort: the pending call or body read fails.
     */
    function service(pieces: string[] | 'no answer', everyMs = 10, ends = false): typeof fetch {
      return ((_: string, init: RequestInit) => {
        const aborted = () => new DOMException('The operation was aborted.', 'AbortError');
        if (pieces === 'no answer') {
          return new Promise((_resolve, reject) => init.signal!.addEventListener('abort', () => reject(aborted())));
        }
        const encoder = new TextEncoder();
        const body = new ReadableStream<Uint8Array>({
          start(stream) {
            init.signal!.addEventListener('abort', () => stream.error(aborted()));
            pieces.forEach((piece, n) => setTimeout(() => stream.enqueue(encoder.encode(piece)), (n + 1) * everyMs));
            if (ends) setTimeout(() => stream.close(), (pieces.length + 1) * everyMs);
          },
        });
        return Promise.resolve(new Response(body));
      }) as typeof fetch;
    }

    it.each([
      ['never answers', service('no answer')],
      ['answers, then sends nothing', service([])],
      ['stops in the middle of its answer', service(['data: {"content":"Bon"}\n'])],
    ])('is given up on when it %s', async (_, fetchImpl) => {
      const asked = askAssistant(history, fetchImpl, null, silenceMs);
      const outcome = expect(asked).rejects.toThrow(SILENT_ASSISTANT);
      await vi.advanceTimersByTimeAsync(silenceMs + 20);
      await outcome;
    });

    it('is given up on when its pieces keep coming past the deadline', async () => {
      // One piece every 50 s up to 250 s: never silent for a minute, never done either.
      const pieces = Array.from({ length: 5 }, (_, n) => `data: {"content":"${n}"}\n`);
      const asked = askAssistant(history, service(pieces, 50_000));
      let outcome: unknown = 'pending';
      asked.then(
        () => (outcome = 'answered'),
        (failure: unknown) => (outcome = failure),
      );
      await vi.advanceTimersByTimeAsync(ASSISTANT_DEADLINE_MS - 1);
      expect(outcome).toBe('pending');
      await vi.advanceTimersByTimeAsync(1);
      expect(outcome).toMatchObject({ message: SILENT_ASSISTANT });
    });

    it('is waited for as long as its pieces keep coming', async () => {
      const pieces = Array.from({ length: 10 }, (_, n) => `data: {"content":"${n}"}\n`);
      const asked = askAssistant(history, service([...pieces, 'data: [DONE]\n'], 600, true), null, silenceMs);
      const outcome = expect(asked).resolves.toBe('0123456789');
      // A piece every 600 ms for 7 s: far longer than the silence limit in all, never silent that long.
      await vi.advanceTimersByTimeAsync(12 * 600);
      await outcome;
    });
  });
});
