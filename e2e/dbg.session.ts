import { startApp } from './lib/harness.ts';
import { signInThroughView, readCounts, signOutThroughRail } from './lib/session.ts';
import { failRoute } from './lib/sandbox.ts';
const run = await startApp();
const second = process.env.SECOND ?? 'julien.roux@martin-immobilier.test';
try {
  const { session } = run;
  if (process.env.FIRSTPLAIN) await failRoute('api', '/api/v1/sync/db-key', 503);
  await signInThroughView(session, 'claire.martin@martin-immobilier.test', 'tavrin-demo');
  await new Promise((r) => setTimeout(r, 4000));
  console.log('A0', JSON.stringify(await readCounts(session)));
  for (let i = 0; i < 30; i++) { const c = await readCounts(session); if (c && c.items > 0) { console.log('A', JSON.stringify(c)); break; } await new Promise((r) => setTimeout(r, 300)); }
  if (process.env.SKIPCLOSE) await session.execute('globalThis.skipClose = true');
  await signOutThroughRail(session);
  await new Promise((r) => setTimeout(r, 1000));
  if (process.env.FAULT) await failRoute('api', '/api/v1/sync/db-key', 503);
  await signInThroughView(session, second, 'tavrin-demo');
  for (let i = 0; i < 8; i++) {
    await new Promise((r) => setTimeout(r, 1000));
    const status = await session.execute<string>(`return document.querySelector('.status-bar, footer')?.innerText ?? ''`);
    console.log('B', i, JSON.stringify(await readCounts(session)), JSON.stringify(status.slice(0, 80)));
  }
} finally {
  await run.stop(true);
}
