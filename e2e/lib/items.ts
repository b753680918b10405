// A signed-in user with feed items of their own, made on the service for one scenario.

import { demoPassword, putServerRow } from './sandbox.ts';
import { SIGN_OUT, signInThroughView, storedSession, waitForCounts } from './session.ts';
import { waitFor, type Session } from './webdriver.ts';

/**
 * Sign `email` in through the login view and give their organisation a new feed item for
 * each id, titled `title` and the id. Resolve with the organisation's id once the replica
 * holds synced rows and nothing waits in its queue.
 */
export async function signInWithItems(session: Session, email: string, ids: readonly string[], title: string): Promise<string> {
  await signInThroughView(session, email, demoPassword);
  await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
  const tenant = (JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as { tenantId: string }).tenantId;
  for (const id of ids) {
    await putServerRow('actionable_items', { id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `${title} ${id}` });
  }
  await waitForCounts(session, (c) => c.items > 0 && c.queue === 0, 'the first synced rows', 60000);
  return tenant;
}
