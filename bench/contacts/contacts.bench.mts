// Contacts search in the real program with a directory of 10 000 contacts: each key typed in
// the search field, timed to the frame after the list holds the answer, against the same
// search called alone from the page (through the host's HTTP bridge) and straight over HTTP.

import { startApp } from '../../e2e/lib/harness.ts';
import { apiUrl, kratosUrl } from '../../e2e/lib/deployment.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { median, medianAndP95, ms } from '../lib/stats.ts';
import { typedTexts } from '../lib/typing.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const rounds = Number(process.env.TAVRIN_BENCH_ROUNDS ?? 3);
/** Typed letter by letter, then erased the same way: short prefixes answer thousands of contacts. */
const words = ['martin', 'lefèvre', 'plomberie', '06 12', 'hélène', 'courriel'];

const line = (what: string, values: number[]) => `${what}: ${medianAndP95(values)} (${values.length} samples)`;

interface Keystroke {
  /** From the key's input event to the frame after the list holds the answer. */
  elapsed: number;
  /** From the key to the request leaving the view. */
  requested: number;
  /** From the key to the answer reaching the view (parsed). */
  answered: number;
  /** From the key to the rows in the page, before layout and paint. */
  inPage: number;
  contacts: number;
  drawn: number;
}

/**
 * Sets the search field to `text` as a key typed into it would, and times the stages. The
 * facade's `get` is the view's own road to the service; it is wrapped only to mark when the
 * request leaves and when its answer comes back.
 */
function keystroke(session: Session, text: string): Promise<Keystroke> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const text = arguments[0];
    const api = window.__TAVRIN_AUTOMATION__.api;
    const get = api.get;
    const marks = {};
    api.get = (path) => {
      marks.requested = performance.now() - started;
      return get(path).then((answer) => {
        marks.answered = performance.now() - started;
        marks.contacts = answer.length;
        return answer;
      });
    };
    const input = document.querySelector('.contacts-search');
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const view = document.querySelector('.contacts-view');
    const listed = () => marks.answered !== undefined && !view.textContent.includes('Chargement…')
      && (document.querySelector('.contacts-row') || view.textContent.includes('Aucun contact'));
    const observer = new MutationObserver(() => {
      if (!listed()) return;
      observer.disconnect();
      api.get = get;
      const inPage = performance.now() - started;
      requestAnimationFrame(() => done({ ...marks, inPage, elapsed: performance.now() - started, drawn: document.querySelectorAll('.contacts-row').length }));
    });
    observer.observe(view, { childList: true, subtree: true, characterData: true });
    const started = performance.now();
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));`, text);
}


/** Milliseconds of the search called alone from the page, through the host's HTTP bridge. */
function pageCall(session: Session, path: string): Promise<number> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const started = performance.now();
    window.__TAVRIN_AUTOMATION__.api.get(arguments[0]).then(() => done(performance.now() - started), () => done(NaN));`, path);
}

/** A session token of the identity server's API login flow, for calls made outside the program. */
async function signInDirectly(): Promise<string> {
  const flow = (await (await fetch(`${kratosUrl}/self-service/login/api`)).json()) as { id: string };
  const login = await fetch(`${kratosUrl}/self-service/login?flow=${flow.id}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ method: 'password', identifier: benchUser, password: demoPassword }),
  });
  return ((await login.json()) as { session_token: string }).session_token;
}

async function directCall(token: string, path: string): Promise<number> {
  const started = performance.now();
  const res = await fetch(`${apiUrl}${path}`, { headers: { authorization: `Bearer ${token}` } });
  await res.json();
  return performance.now() - started;
}

const searchPath = (text: string) => (text === '' ? '/api/v1/contacts' : `/api/v1/contacts?q=${encodeURIComponent(text)}`);

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, benchUser, demoPassword);
    await syncSettled(session);
    await session.execute(`location.hash = '/contacts';`);
    await waitFor(() => session.execute<boolean>(`return document.querySelector('.contacts-row') !== null;`), 'the directory', 60000);
    const all = await session.executeAsync<unknown[]>(`
      const done = arguments[arguments.length - 1];
      window.__TAVRIN_AUTOMATION__.api.get('/api/v1/contacts').then(done);`);
    console.log(`directory: ${all.length} contacts`);

    const texts = typedTexts(words, true);
    const keys: (Keystroke & { text: string })[] = [];
    const page: number[] = [];
    const direct: number[] = [];
    const token = await signInDirectly();
    // Each key, then the same search alone from the page and over HTTP: all three under the same load.
    for (let round = 0; round < rounds; round++) {
      for (const text of texts) {
        keys.push({ text, ...(await keystroke(session, text)) });
        page.push(await pageCall(session, searchPath(text)));
        direct.push(await directCall(token, searchPath(text)));
      }
    }

    console.log(line('key typed → list drawn with the answer', keys.map((k) => k.elapsed)));
    console.log(line('  key → request sent', keys.map((k) => k.requested)));
    console.log(line('  request sent → answer in the view', keys.map((k) => k.answered - k.requested)));
    console.log(line('  answer → rows in the page', keys.map((k) => k.inPage - k.answered)));
    console.log(line('  rows in the page → next frame', keys.map((k) => k.elapsed - k.inPage)));
    console.log(line('same searches called alone from the page (bridge)', page));
    console.log(line('same searches straight over HTTP from the bench (no program)', direct));
    const big = keys.filter((k) => k.contacts >= 1000), small = keys.filter((k) => k.contacts < 1000);
    if (big.length) console.log(line(`  keys answered with 1 000 contacts or more`, big.map((k) => k.elapsed)));
    if (small.length) console.log(line(`  keys answered with fewer than 1 000 contacts`, small.map((k) => k.elapsed)));
    const slowest = [...keys].sort((a, b) => b.elapsed - a.elapsed).slice(0, 5);
    for (const k of slowest) console.log(`  slow: "${k.text}" → ${k.contacts} contacts, ${k.drawn} rows drawn, ${ms(k.elapsed)} (answer ${ms(k.answered - k.requested)})`);
    console.log(`  key → drawn / page call alone, medians: ${(median(keys.map((k) => k.elapsed)) / median(page)).toFixed(2)}x`);
  } finally {
    await run.stop(true);
  }
}

await main();
