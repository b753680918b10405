// The search palette (Ctrl+K) in the real program with a large organisation:
// - each key typed in the palette, timed from its input event to the frame after the results
//   for that text are drawn; goal: p95 of 50 ms at most;
// - against the same searches of the replica run alone from the page (the statements the
//   palette runs for the items and the leases, nothing drawn);
// - the structure chosen: the FTS5 indexes kept by triggers, against plain scans of the views
//   with LIKE (which, besides, ignore neither accents nor the case of accented letters), and
//   what building the indexes costs for the rows of the replica (what the triggers add to a
//   first synchronisation).

import { queryWords } from '../../client/core/palette/fold.ts';
import { CANDIDATES_PER_SOURCE } from '../../client/core/palette/limits.ts';
import { fillStatement, matchingRowIds, SEARCH_INDEXES } from '../../client/core/palette/replicaIndex.ts';
import { ITEM_SEARCH_FACTOR, ITEM_SEARCH_SELECT } from '../../client/modules/feed/query.ts';
import { LEASE_SEARCH_SELECT } from '../../client/modules/rental/queries.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword } from '../../e2e/lib/sandbox.ts';
import { queryInPage, readCounts, signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { median, medianAndP95, ms } from '../lib/stats.ts';
import { typedTexts } from '../lib/typing.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const rounds = Number(process.env.TAVRIN_BENCH_ROUNDS ?? 3);

const line = (what: string, values: number[]) => `${what}: ${medianAndP95(values)} (${values.length} samples)`;
const plain = (text: string) => text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

interface Keystroke {
  text: string;
  /** From the input event to the frame after the results for the text are in the page. */
  elapsed: number;
  /** From the input event to the results in the page, before layout and paint. */
  inPage: number;
  hits: number;
}

/** Sets the palette's field to `text` as a key typed into it would, and times it to the results drawn. */
function keystroke(session: Session, text: string): Promise<Keystroke> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const text = arguments[0];
    const input = document.querySelector('.palette input[role="combobox"]');
    const results = document.querySelector('.palette-results');
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    const answered = () => results.dataset.query === text;
    const observer = new MutationObserver(() => {
      if (!answered()) return;
      observer.disconnect();
      const inPage = performance.now() - started;
      requestAnimationFrame(() => done({ text, inPage, elapsed: performance.now() - started, hits: results.querySelectorAll('[role="option"]').length }));
    });
    observer.observe(results, { attributes: true, childList: true, subtree: true, characterData: true });
    const started = performance.now();
    setValue.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));`, text);
}

/** The statements the palette runs on the replica for a text: the items' and the leases'. */
function replicaStatements(text: string): { sql: string; parameters: unknown[] }[] {
  const words = queryWords(text);
  if (words.length === 0) return [];
  const items = matchingRowIds('items', words, CANDIDATES_PER_SOURCE * ITEM_SEARCH_FACTOR);
  const leases = matchingRowIds('leases', words, CANDIDATES_PER_SOURCE);
  return [
    { sql: `${ITEM_SEARCH_SELECT} WHERE id IN (${items.sql})`, parameters: items.parameters },
    { sql: `${LEASE_SEARCH_SELECT} WHERE id IN (${leases.sql})`, parameters: leases.parameters },
  ];
}

/** The same reads by plain scans of the views, each word anywhere (LIKE), the first rows found. */
function scanStatements(text: string): { sql: string; parameters: unknown[] }[] {
  const words = queryWords(text);
  if (words.length === 0) return [];
  const all = (columns: string[]) => words.map(() => `(${columns.map((c) => `${c} LIKE ?`).join(' OR ')})`).join(' AND ');
  const patterns = (count: number) => words.flatMap((word) => Array.from({ length: count }, () => `%${word}%`));
  return [
    {
      sql: `${ITEM_SEARCH_SELECT} WHERE ${all(['title', 'sender_name', 'raw_body', 'ai_summary'])} LIMIT ${CANDIDATES_PER_SOURCE * ITEM_SEARCH_FACTOR}`,
      parameters: patterns(4),
    },
    { sql: `${LEASE_SEARCH_SELECT} WHERE ${all(['tenant_name', 'unit_ref'])} LIMIT ${CANDIDATES_PER_SOURCE}`, parameters: patterns(2) },
  ];
}

/** Milliseconds the statements take run together from the page, as the palette runs them, and their rows. */
function runTogether(session: Session, statements: { sql: string; parameters: unknown[] }[]): Promise<{ elapsed: number; rows: number }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const automation = window.__TAVRIN_AUTOMATION__;
    const started = performance.now();
    Promise.all(arguments[0].map((s) => automation.query(s.sql, s.parameters))).then(
      (answers) => done({ elapsed: performance.now() - started, rows: answers.reduce((n, rows) => n + rows.length, 0) }),
      (error) => done({ elapsed: NaN, rows: -1, error: String(error) }));`, statements);
}

/**
 * The floor of a key: text typed into a plain field laid where the palette's is (no search
 * behind it), then the palette's statements run from the page and the next frame. A key
 * makes the web view draw the field again before it hands the page the database's answer,
 * so this is what any search of the replica costs per key in this web view.
 */
function plainKeyThenStatements(session: Session, text: string): Promise<number> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const [text, statements] = arguments;
    let field = document.querySelector('.palette .bench-plain-field');
    if (!field) {
      field = document.createElement('input');
      field.className = 'bench-plain-field';
      document.querySelector('.palette-field').appendChild(field);
    }
    const started = performance.now();
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
    const automation = window.__TAVRIN_AUTOMATION__;
    Promise.all(statements.map((s) => automation.query(s.sql, s.parameters))).then(
      () => requestAnimationFrame(() => done(performance.now() - started)), () => done(NaN));`, text, replicaStatements(text));
}

/** Milliseconds to empty the indexes and fill them again from every row of the replica, in one transaction. */
function rebuildIndexes(session: Session): Promise<number> {
  const statements = Object.values(SEARCH_INDEXES).flatMap((index) => [`INSERT INTO ${index.fts}(${index.fts}) VALUES ('delete-all')`, fillStatement(index)]);
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const db = window.__TAVRIN_AUTOMATION__.replica();
    const started = performance.now();
    db.writeTransaction(async (tx) => { for (const sql of arguments[0]) await tx.execute(sql); }).then(
      () => done(performance.now() - started), (error) => done(String(error)));`, statements);
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    const signedIn = Date.now();
    await signInThroughView(session, benchUser, demoPassword);
    await waitFor(async () => ((await readCounts(session))?.items ?? 0) > 0, 'the first items', 900000);
    await syncSettled(session);
    const counts = (await readCounts(session))!;
    console.log(`replica: ${counts.items} items, ${counts.leases} leases, ${counts.payments} rents; first sync ${((Date.now() - signedIn) / 1000).toFixed(1)} s`);
    const [fts] = (await queryInPage(session, `SELECT (SELECT count(*) FROM palette_items) AS items, (SELECT count(*) FROM palette_leases) AS leases`)) as { items: number; leases: number }[];
    console.log(`search indexes: ${fts!.items} items, ${fts!.leases} leases`);

    // The directory lists what it has: the palette finds those contacts from then on.
    await session.execute(`location.hash = '/contacts';`);
    await waitFor(() => session.execute<boolean>(`return document.querySelector('.contacts-row') !== null;`), 'the directory', 60000);
    const listed = await session.executeAsync<number>(`
      const done = arguments[arguments.length - 1];
      window.__TAVRIN_AUTOMATION__.api.get('/api/v1/contacts').then((all) => done(all.length));`);
    console.log(`contacts listed by the directory: ${listed}`);
    await session.execute(`location.hash = '/feed';`);

    // Words of the organisation's own data, typed as a user would: a tenant without accents,
    // a unit, a word of the items' titles and of their texts, a contact, a module.
    const [tenant] = (await queryInPage(session, `SELECT tenant_name AS name FROM leases WHERE tenant_name GLOB '*[^ -~]*' LIMIT 1`)) as { name: string }[];
    const [unit] = (await queryInPage(session, 'SELECT unit_ref AS name FROM leases LIMIT 1')) as { name: string }[];
    const [title] = (await queryInPage(session, `SELECT title AS name FROM actionable_items WHERE title IS NOT NULL LIMIT 1 OFFSET 100`)) as { name: string }[];
    const contact = await session.executeAsync<string>(`
      const done = arguments[arguments.length - 1];
      window.__TAVRIN_AUTOMATION__.api.get('/api/v1/contacts').then((all) => done(all[Math.floor(all.length / 2)]?.display_name ?? 'martin'));`);
    const words = [plain(tenant?.name ?? 'helene'), plain(unit?.name ?? 'apt'), plain(title?.name ?? 'fuite').split(' ').slice(0, 2).join(' '), 'plomberie', plain(contact), 'compta'];
    console.log(`typed: ${words.map((w) => JSON.stringify(w)).join(', ')}`);

    await session.execute(`window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true }));`);
    await waitFor(() => session.find('.palette input[role="combobox"]'), 'the palette');

    // Odd rounds run the searches alone first: whichever runs first on a text reads pages of
    // the replica not yet in its cache (the storage below it is IndexedDB), the other finds
    // them there. Both orders are shown.
    const texts = typedTexts(words, false);
    const keys: Keystroke[] = [];
    const alone: number[] = [];
    const keysFirst: number[] = [];
    const keysAfter: number[] = [];
    const aloneFirst: number[] = [];
    const aloneAfter: number[] = [];
    const scans: number[] = [];
    const indexed: number[] = [];
    for (let round = 0; round < rounds; round++) {
      for (const text of texts) {
        const aloneBefore = round % 2 === 1;
        if (aloneBefore) aloneFirst.push((await runTogether(session, replicaStatements(text))).elapsed);
        const key = await keystroke(session, text);
        keys.push(key);
        (aloneBefore ? keysAfter : keysFirst).push(key.elapsed);
        if (!aloneBefore) aloneAfter.push((await runTogether(session, replicaStatements(text))).elapsed);
      }
    }
    alone.push(...aloneFirst, ...aloneAfter);
    // The structure: the index against scans, on one pass of the same texts; and the floor.
    const floors: number[] = [];
    for (const text of texts) floors.push(await plainKeyThenStatements(session, text));
    await session.execute(`document.querySelector('.bench-plain-field')?.remove();`);
    for (const text of texts) {
      indexed.push((await runTogether(session, replicaStatements(text))).elapsed);
      scans.push((await runTogether(session, scanStatements(text))).elapsed);
    }
    const rebuilds: number[] = [];
    for (let n = 0; n < 3; n++) rebuilds.push(await rebuildIndexes(session));

    const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.max(0, Math.ceil(0.95 * values.length) - 1)]!;
    console.log(line('key typed → palette results drawn', keys.map((k) => k.elapsed)));
    console.log(line('  key → results in the page (before layout and paint)', keys.map((k) => k.inPage)));
    console.log(line('  results in the page → next frame', keys.map((k) => k.elapsed - k.inPage)));
    console.log(line('  keys run first on their text', keysFirst));
    console.log(line('  keys run after the same searches alone', keysAfter));
    console.log(line('same replica searches run alone from the page', alone));
    console.log(line('  run first on their text', aloneFirst));
    console.log(line('  run after the key', aloneAfter));
    console.log(line('a key in a plain field, then the same searches and the next frame (floor)', floors));
    console.log(`  goal p95 ≤ 50 ms: ${p95(keys.map((k) => k.elapsed)) <= 50 ? 'met' : 'NOT met'}`);
    console.log(`  key → drawn / searches alone, medians: ${(median(keys.map((k) => k.elapsed)) / median(alone)).toFixed(2)}x`);
    console.log(`  key → drawn / floor, medians: ${(median(keys.map((k) => k.elapsed)) / median(floors)).toFixed(2)}x`);
    const slowest = [...keys].sort((a, b) => b.elapsed - a.elapsed).slice(0, 5);
    for (const k of slowest) console.log(`  slow: "${k.text}" → ${k.hits} results, ${ms(k.elapsed)}`);
    console.log('structure:');
    console.log(line('  FTS5 indexes (prefix match, accents and case folded)', indexed));
    console.log(line('  LIKE scans of the views (same reads, no folding of accents)', scans));
    console.log(`  scans / index, medians: ${(median(scans) / median(indexed)).toFixed(1)}x`);
    console.log(line(`  building both indexes from ${counts.items} items and ${counts.leases} leases`, rebuilds));
  } finally {
    await run.stop(true);
  }
}

await main();
