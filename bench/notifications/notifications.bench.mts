// A new urgent item made on the server while the window is in the background: how long
// until the host asks the desktop's notification service to show it, against how long the
// same change takes to reach its row in the feed (the replica's own delay, which the
// notification cannot beat). Goal: p95 ≤ 300 ms.

import { startApp } from '../../e2e/lib/harness.ts';
import { openOtherWindow, startNotificationService } from '../../e2e/lib/notifications.ts';
import { clearFaults, demoPassword, putServerRow } from '../../e2e/lib/sandbox.ts';
import { signInThroughView, storedSession } from '../../e2e/lib/session.ts';
import { waitFor } from '../../e2e/lib/webdriver.ts';
import { syncSettled } from '../lib/sync.ts';
import { summary } from '../lib/stats.ts';

const user = process.env.TAVRIN_BENCH_USER ?? 'sophie.bernard@martin-immobilier.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 20);
const goalMs = 300;

async function main(): Promise<void> {
  await clearFaults();
  const service = await startNotificationService();
  const run = await startApp();
  const other = await openOtherWindow(run.env);
  try {
    const { session } = run;
    await signInThroughView(session, user, demoPassword);
    await waitFor(() => session.find('.feed-row'), 'the feed', 600000);
    await syncSettled(session);
    const tenantId = (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;
    // When each item's row first shows in the feed, by the page's clock (the same machine's).
    await session.execute(`
      window.__benchRows = {};
      new MutationObserver(() => {
        for (const row of document.querySelectorAll('.feed-row[data-item^="bench-notify-"]'))
          window.__benchRows[row.dataset.item] ??= Date.now();
      }).observe(document.querySelector('.feed-list'), { childList: true, subtree: true });`);
    await other.focus();

    const notified: number[] = [];
    const drawn: number[] = [];
    const stamp = Date.now();
    for (let n = 0; n < samples; n++) {
      const id = `bench-notify-${stamp}-${n}`;
      const title = `Mesure ${n} ${stamp}`;
      const now = new Date().toISOString();
      const sent = Date.now();
      await putServerRow('actionable_items', {
        id, tenant_id: tenantId, category: 'INCIDENT', status: 'NEW', priority: '1', title,
        ai_summary: 'Mesure du délai de notification', created_at: now, updated_at: now,
      });
      const shown = await service.waitForTitle(title);
      notified.push(shown.at_ms - sent);
      const rowAt = await waitFor(() => session.execute<number | null>(`return window.__benchRows[arguments[0]] ?? null;`, id), 'the row in the feed');
      drawn.push(rowAt! - sent);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    const note = summary(notified);
    const row = summary(drawn);
    console.log(
      `server change → notification requested (${samples} samples): median ${note.median} ms, p95 ${note.p95} ms ` +
        `(goal p95 ≤ ${goalMs} ms: ${note.p95 <= goalMs ? 'met' : 'missed'})`,
    );
    console.log(
      `same change → its row drawn in the feed: median ${row.median} ms, p95 ${row.p95} ms; ` +
        `ratio notification / row: median ${(note.median / row.median).toFixed(2)}x`,
    );
  } finally {
    other.close();
    service.stop();
    await run.stop(true);
  }
}

await main();
