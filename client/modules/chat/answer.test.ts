import { describe, expect, it } from 'vitest';
import { answerFromEvents, EMPTY_ANSWER, MAX_ANSWER_BODY_BYTES, readAnswer } from './answer';

const data = (value: unknown): string => `data: ${JSON.stringify(value)}\n`;

describe('answer from an event stream', () => {
  it.each([
    ['pieces then the end marker', `${data({ content: 'Bon' })}${data({ content: 'jour' })}data: [DONE]\n`, 'Bonjour'],
    ['carriage returns', 'data: {"content":"Bon"}\r\ndata: {"content":"jour"}\r\ndata: [DONE]\r\n', 'Bonjour'],
    ['no data line', 'event: ping\n: comment\n\n', EMPTY_ANSWER],
    ['empty body', '', EMPTY_ANSWER],
    ['invalid JSON skipped', 'data: {"content":\ndata: {"content":"ok"}\n', 'ok'],
    ['missing content adds nothing', `${data({ role: 'assistant' })}${data({ content: 'a' })}`, 'a'],
    ['empty data and end marker skipped', 'data:\ndata:   \ndata: [DONE]\n', EMPTY_ANSWER],
    ['no space after the colon', 'data:{"content":"x"}', 'x'],
    ['indented line', '   data: {"content":"y"}  \n', 'y'],
    ['"data" not at the start', 'x data: {"content":"z"}\n', EMPTY_ANSWER],
    ['a piece after the end marker still counts', 'data: [DONE]\ndata: {"content":"w"}\n', 'w'],
    ['JSON that is not an object', 'data: 42\ndata: "s"\ndata: null\n', EMPTY_ANSWER],
    ['line breaks inside a piece kept', data({ content: 'a\nb' }), 'a\nb'],
  ])('%s', (_, body, answer) => {
    expect(answerFromEvents(body)).toBe(answer);
  });
});

function streamed(chunks: string[], init?: ResponseInit): Response {
  const bytes = chunks.map((chunk) => new TextEncoder().encode(chunk));
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const piece of bytes) controller.enqueue(piece);
      controller.close();
    },
  });
  return new Response(body, init);
}

describe('reading a chat response', () => {
  it('joins a stream cut in the middle of a line and of a character', async () => {
    const whole = new TextEncoder().encode('data: {"content":"Ré"}\ndata: {"content":"ponse"}\ndata: [DONE]\n');
    const cut = [5, 18, 19, 30];
    const pieces: Uint8Array[] = [];
    let start = 0;
    for (const end of [...cut, whole.length]) {
      pieces.push(whole.slice(start, end));
      start = end;
    }
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const piece of pieces) controller.enqueue(piece);
        controller.close();
      },
    });
    await expect(readAnswer(new Response(body))).resolves.toBe('Réponse');
  });

  it.each([503, 401, 500])('fails on status %i', async (status) => {
    await expect(readAnswer(streamed(['data: {"content":"x"}\n'], { status }))).rejects.toThrow(
      `assistant indisponible (${status})`,
    );
  });

  it('gives the empty answer for a body without data', async () => {
    await expect(readAnswer(streamed([': keep-alive\n\n']))).resolves.toBe(EMPTY_ANSWER);
  });

  it.each([
    ['content nested 500 000 deep', `data: {"content":${'['.repeat(500_000)}${']'.repeat(500_000)}}\n`],
    ['a line nested 500 000 deep', `data: ${'{"a":'.repeat(500_000)}1${'}'.repeat(500_000)}\n`],
  ])('reads %s as an answer of the service it cannot read', async (_, body) => {
    const failure: unknown = await readAnswer(streamed([body])).catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: 'Error', message: 'Réponse du service illisible' });
  });

  it('refuses a body past its bound', async () => {
    const big = 'x'.repeat(1024 * 1024);
    const chunks = Array.from({ length: MAX_ANSWER_BODY_BYTES / big.length + 1 }, () => big);
    await expect(readAnswer(streamed(chunks))).rejects.toThrow('trop longue');
  });
});
