// The app's sync SDK and schema alone in a page, for a browser other than WebKitGTK: asks
// the page's server for the sync endpoint and a token, syncs into a fresh replica set up as
// the app sets it up, over the app's transport, and posts the rows and the time of the first
// complete sync back.

import { SyncStreamConnectionMethod, type PowerSyncDatabase } from '@powersync/web';
import { createSdkDatabase } from '../../../client/core/replica/sdkDatabase';

const COUNT_SQL =
  'SELECT (SELECT count(*) FROM actionable_items) + (SELECT count(*) FROM leases) + ' +
  '(SELECT count(*) FROM rent_payments) + (SELECT count(*) FROM events) AS n';

async function firstSync(): Promise<{ rows: number; seconds: number }> {
  const { endpoint, token } = (await (await fetch('/params')).json()) as { endpoint: string; token: string };
  const started = performance.now();
  // The app's own replica set-up: its schema, its database options and connection settings.
  // The SDK's database itself, as the app creates it once the sync client's code is loaded.
  const db = createSdkDatabase({ dbFilename: `bench-${Date.now()}.db` }) as unknown as PowerSyncDatabase;
  await db.connect(
    { fetchCredentials: async () => ({ endpoint, token }), uploadData: async () => undefined },
    { connectionMethod: SyncStreamConnectionMethod.WEB_SOCKET },
  );
  await db.waitForFirstSync();
  const seconds = (performance.now() - started) / 1000;
  const rows = Number((await db.get<{ n: number }>(COUNT_SQL)).n);
  await db.disconnect();
  return { rows, seconds };
}

const report = (body: unknown) => fetch('/result', { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
firstSync().then(report, (error: unknown) => report({ error: String(error) }));
