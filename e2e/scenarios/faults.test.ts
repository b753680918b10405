// Services that fail the way networks do, in the real program against the sandbox: an
// answer cut short, a server that accepts and never answers, a sync stream dropped in the
// middle of a checkpoint. The program recovers on its own and tells the user in French
// where they wait on it.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import {
  addFault,
  clearFaults,
  demoPassword,
  pauseService,
  pendingFaults,
  putServerRow,
  resumeService,
  serverEvents,
  serverRow,
} from '../lib/sandbox.ts';
import {
  enqueueInPage,
  loginViewShown,
  readCounts,
  SIGN_OUT,
  signInThroughView,
  signOutThroughRail,
  storedSession,
  waitForCounts,
} from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

// A user no other scenario signs in as: the keyring is shared by every scenario of a run,
// and another one expects no database key stored for its own user.
const nadia = 'nadia.benali@horizon-syndic.test';
const stamp = Date.now();

const loginError = async (session: Session) => {
  const lines = await session.findAll('.login-error');
  return lines.length ? (await session.text(lines[0]!)).trim() : '';
};
const submitText = async (session: Session) => (await session.text(await session.find('button[type=submit]'))).trim();

/** The sign-in ends with an error line and a usable form. */
async function signInFails(session: Session, timeoutMs: number): Promise<string> {
  await signInThroughView(session, nadia, demoPassword);
  const text = await waitFor(() => loginError(session), 'the sign-in’s error line', timeoutMs);
  assert.equal(await submitText(session), 'Se connecter');
  assert.equal(await storedSession(session), null);
  return text;
}

async function clearFields(session: Session): Promise<void> {
  await session.execute(`
    for (const field of document.querySelectorAll('input')) {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }`);
}

const statusWord = (session: Session) =>
  session.execute<string>(`return document.querySelector('.status-sync')?.textContent?.trim() ?? '';`);

describe('faults of the services', () => {
  let run: Run;
  let tenant: string;

  before(async () => {
    await clearFaults();
    run = await startApp();
  });
  after(async () => {
    await clearFaults();
    await resumeService('identity').catch(() => undefined);
    await resumeService('api').catch(() => undefined);
    await run?.stop(true);
  });

  it('ends a sign-in whose answer was cut short with an error, and the next one works', async () => {
    const { session } = run;
    await waitFor(() => loginViewShown(session), 'the login view');
    await addFault({ service: 'identity', method: 'POST', path: '/self-service/login', kind: 'cut' });
    const text = await signInFails(session, 30000);
    assert.match(text, /interrompue/);
    assert.deepEqual(await pendingFaults(), []);
    await clearFields(session);
    await signInThroughView(session, nadia, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    tenant = (JSON.parse((await waitFor(() => storedSession(session), 'the stored session'))!) as { tenantId: string }).tenantId;
    await waitForCounts(session, (c) => c.items > 0, 'the first synced rows');
  });

  it('applies nothing of a checkpoint whose stream dropped, then all of it', async () => {
    const { session } = run;
    const base = (await waitForCounts(session, (c) => c.queue === 0, 'a settled replica')).items;
    // Both the stream that carries the change and the first one after reconnecting drop.
    await addFault({ service: 'sync', path: '/sync/stream', kind: 'drop', times: 2 });
    const added = 20;
    await Promise.all(
      Array.from({ length: added }, (_, n) =>
        putServerRow('actionable_items', {
          id: `e2e-drop-${stamp}-${n}`, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Coupure ${n}`,
        }),
      ),
    );
    const seen = new Set<number>();
    const words = new Set<string>();
    await waitFor(async () => {
      const counts = await readCounts(session);
      if (counts) seen.add(counts.items);
      words.add(await statusWord(session));
      return counts?.items === base + added;
    }, 'every row of the dropped checkpoint', 60000);
    assert.deepEqual([...seen].filter((n) => n !== base && n !== base + added), [], 'never a part of the checkpoint');
    assert.deepEqual(await pendingFaults(), [], 'both streams dropped before the rows arrived');
    assert.ok(words.has('Connexion…') || words.has('Hors ligne'), `the status bar told the user: ${[...words].join(', ')}`);
    await waitFor(async () => (await statusWord(session)) === 'Connecté', 'the status bar back to "Connecté"', 30000);
  });

  it('delivers again an intent whose answer was cut short, and the service applies it once', async () => {
    const { session } = run;
    const twice = `e2e-cut-twice-${stamp}`;
    const cut = `e2e-cut-last-${stamp}`;
    for (const id of [twice, cut]) {
      await putServerRow('actionable_items', { id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Réponse coupée ${id}` });
    }
    await waitForCounts(session, (c) => c.queue === 0, 'a settled replica');
    // One batch: the first two change one item back and forth, the last one's answer is cut,
    // so the whole batch is delivered again.
    await pauseService('api');
    try {
      await enqueueInPage(session, 'item.status', { id: twice, status: 'IN_PROGRESS' });
      await enqueueInPage(session, 'item.status', { id: twice, status: 'DONE' });
      await enqueueInPage(session, 'item.status', { id: cut, status: 'DONE' });
      await waitForCounts(session, (c) => c.queue === 3, 'three intents waiting');
      await addFault({ service: 'api', method: 'PATCH', path: `/api/v1/items/${cut}/status`, kind: 'cut' });
    } finally {
      await resumeService('api');
    }
    await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain', 120000);
    assert.deepEqual(await pendingFaults(), [], 'the answer was cut');
    assert.equal((await serverRow('actionable_items', twice))?.status, 'DONE');
    assert.equal((await serverRow('actionable_items', cut))?.status, 'DONE');
    const changes = async (id: string) => (await serverEvents(id)).filter((e) => e.type === 'ITEM_STATUS_CHANGED').length;
    assert.deepEqual([await changes(twice), await changes(cut)], [2, 1]);
  });

  it('ends a sign-in against a silent identity server with a French error, not "Connexion…" for ever', async () => {
    const { session } = run;
    await signOutThroughRail(session);
    await waitFor(() => loginViewShown(session), 'the login view');
    await pauseService('identity', 'hang');
    try {
      const text = await signInFails(session, 90000);
      // The transport's own English text ("Timeout was reached") is not for the user.
      assert.doesNotMatch(text, /timeout|timed out|reached|error/i);
    } finally {
      await resumeService('identity');
    }
    await clearFields(session);
    await signInThroughView(session, nadia, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
  });
});
