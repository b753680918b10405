// One engine's figures, for the comparison of the two web view engines (bench/engines/run):
// the program in the lane of TAVRIN_E2E_ENGINE signs the benchmark user in, waits for the
// replica's rows (the first sync's rate, from the signed-in layout to the last row counted),
// then opens the feed again and again (its 200 rows in sight drawn). Prints the figures, and
// one line "engine-figures {json}" for the run script's ratios.

import { engine, startApp } from '../../e2e/lib/harness.ts';
import { clearFaults } from '../../e2e/lib/sandbox.ts';
import { waitFor } from '../../e2e/lib/webdriver.ts';
import { listedRows, openFeed, watchFirstSync } from '../lib/feed-opening.ts';
import { ms, summary } from '../lib/stats.ts';
import { initialSync, syncSettled } from '../lib/sync.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);

await clearFaults();
const run = await startApp();
try {
  // While a large checkpoint is applied the replica answers no read: a count waits for it.
  await run.session.setTimeouts({ script: 600000 });
  await waitFor(() => run.session.find('input[type=email]'), 'the login view');
  const watched = await watchFirstSync(run.session);
  const first = await initialSync(run, benchUser, false);
  const rate = first.rows / first.seconds;
  console.log(
    `${engine}: sign-in ${first.signInSeconds.toFixed(2)} s, then the replica's ${first.rows} rows in ${first.seconds.toFixed(2)} s = ` +
      `${rate.toFixed(0)} rows/s (first sync, encrypted replica, from the signed-in layout to the last row counted)`,
  );
  // As tavrin-selfcheck.exe --figures measures it on Windows, from the page alone.
  const shown = await watched.firstSync();
  console.log(`${engine}: the status bar said "Connecté" for good ${(shown.firstSyncMs / 1000).toFixed(2)} s after the signed-in layout`);
  await waitFor(async () => (await listedRows(run.session)) >= 200, 'the first 200 rows of the feed', 600000);
  await syncSettled(run.session);
  const opens = [];
  for (let n = 0; n < samples; n++) opens.push(await openFeed(run.session));
  const open = summary(opens.map((o) => o.elapsed));
  console.log(`${engine}: feed opened again, ${samples} samples: first ${ms(opens[0]!.elapsed)}, median ${ms(open.median)}, p95 ${ms(open.p95)}`);
  console.log(
    `engine-figures ${JSON.stringify({ engine, rowsPerSecond: rate, rows: first.rows, connectedSeconds: shown.firstSyncMs / 1000, feedOpeningMs: open.median })}`,
  );
} finally {
  await run.stop(true);
}
