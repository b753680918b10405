// One running program, no restart: signed out of an encrypted replica and into a plain
// one, then out of the plain one and into an encrypted one. Each new replica must answer
// with its own user's rows, in queries and in the feed. The replica is plain when the
// database key cannot be had (the key route failing and none stored yet).

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, failRoute } from '../lib/sandbox.ts';
import {
  loginViewShown,
  queryInPage,
  signInThroughView,
  signOutThroughRail,
  storedSecret,
  storedSession,
  waitForCounts,
} from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const claire = 'claire.martin@martin-immobilier.test';
// A user no other scenario signs in as: the keyring is shared by every scenario of a run,
// and this one expects no database key stored for him until his second sign-in.
const thomas = 'thomas.petit@horizon-syndic.test';

interface StoredRecord {
  userId: string;
  tenantId: string;
}

/** Sign in through the view and wait until the new replica answers with the user's own rows and the feed draws them. */
async function signInAndRead(session: Session, email: string): Promise<StoredRecord> {
  await waitFor(() => loginViewShown(session), 'the login view');
  await signInThroughView(session, email, demoPassword);
  const user = JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as StoredRecord;
  // A new replica's worker can wait behind the web process's compiler, still busy with the
  // previous replica's SQLite module: on a busy machine that has taken more than 30 s.
  await waitForCounts(session, (c) => c.items > 0 && c.leases > 0, `the rows of ${email}`, 90000);
  assert.deepEqual(await queryInPage(session, 'SELECT DISTINCT tenant_id FROM actionable_items'), [{ tenant_id: user.tenantId }]);
  await waitFor(async () => (await session.findAll('.feed-row')).length > 0, `the feed rows of ${email}`, 30000);
  return user;
}

describe('switching between an encrypted and a plain replica in one running program', () => {
  let run: Run;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await clearFaults().catch(() => undefined);
    await run?.stop(true);
  });

  it('opens a plain replica that answers after signing out of an encrypted one', async () => {
    const { session, env } = run;
    const first = await signInAndRead(session, claire);
    assert.ok(await storedSecret(env, first.userId), 'the first replica has its key');
    await signOutThroughRail(session);

    await failRoute('api', '/api/v1/sync/db-key', 503);
    const user = await signInAndRead(session, thomas);
    assert.equal(await storedSecret(env, user.userId), null, 'no key: the replica is plain');
  });

  it('opens an encrypted replica that answers after signing out of a plain one', async () => {
    const { session, env } = run;
    await signOutThroughRail(session);
    await clearFaults();
    const user = await signInAndRead(session, thomas);
    assert.ok(await storedSecret(env, user.userId), 'the key was fetched: the replica is encrypted');
  });
});
