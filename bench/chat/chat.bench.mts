// The assistant in the real program: an answer streamed as 200 Server-Sent Events pieces, from
// its last byte reaching the page to the frame after the whole answer shows. Goal: 50 ms at most.

import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { medianAndP95 } from '../lib/stats.ts';

const user = 'sophie.bernard@martin-immobilier.test';
const rounds = Number(process.env.TAVRIN_BENCH_ROUNDS ?? 20);
const pieces = 200;
const ENTER = '\uE007';

/**
 * Arms the page's fetch for the next chat call: its answer is a stream fed one piece every
 * 2 ms, as a model's would arrive, and the time of its last byte is kept. Resolves with the
 * time from that byte to the frame after the assistant's bubble holds the whole answer.
 */
function armAnswer(session: Session, round: number): Promise<void> {
  return session.execute(`
    const [count, round] = [arguments[0], arguments[1]];
    const words = Array.from({ length: count }, (_, i) => 'mot' + round + '-' + i + ' ');
    const expected = words.join('');
    const realFetch = window.fetch;
    const encoder = new TextEncoder();
    window.__benchChat = new Promise((resolve) => {
      window.fetch = (url, init) => {
        if (!String(url).endsWith('/api/v1/chat/stream')) return realFetch(url, init);
        window.fetch = realFetch;
        let lastByte;
        const body = new ReadableStream({
          start(controller) {
            let i = 0;
            const next = () => {
              if (i < count) {
                controller.enqueue(encoder.encode('data: ' + JSON.stringify({ content: words[i++] }) + '\\n\\n'));
                setTimeout(next, 2);
                return;
              }
              controller.enqueue(encoder.encode('data: [DONE]\\n\\n'));
              lastByte = performance.now();
              controller.close();
            };
            next();
          },
        });
        const messages = document.querySelector('.chat-messages');
        const observer = new MutationObserver(() => {
          const bubbles = messages.querySelectorAll('.chat-bubble-assistant');
          if (bubbles.length === 0 || bubbles[bubbles.length - 1].textContent !== expected) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - lastByte));
        });
        observer.observe(messages, { childList: true, subtree: true, characterData: true });
        return Promise.resolve(new Response(body, { status: 200, headers: { 'Content-Type': 'text/event-stream' } }));
      };
    });`, pieces, round);
}

async function ask(session: Session, round: number): Promise<number> {
  await armAnswer(session, round);
  const input = await session.find('textarea.chat-input');
  await session.sendKeys(input, `Question ${round}`);
  await session.sendKeys(input, ENTER);
  return session.executeAsync<number>(`window.__benchChat.then(arguments[arguments.length - 1]);`);
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, user, demoPassword);
    await session.click(await waitFor(() => session.find('.module-button[title="Assistant"]'), 'the assistant module', 60000));
    await waitFor(() => session.find('textarea.chat-input'), 'the input bar');
    const drawn: number[] = [];
    for (let round = 0; round < rounds; round++) drawn.push(await ask(session, round));
    console.log(`answer of ${pieces} pieces, last byte → answer drawn: ${medianAndP95(drawn)} (${drawn.length} samples; goal 50 ms)`);
  } finally {
    await run.stop(true);
  }
}

await main();
