// The program killed (SIGKILL, as a crash or a power cut would) at random points of a
// sign-in, a synchronisation and an enqueue, again and again in one home. After every
// restart it must be usable: on the login view, or signed in with the feed readable and no
// error view left standing. At the end every intent it acknowledged has taken effect on the
// service exactly once, an intent cut off while being queued at most once, and every row the
// service wrote has arrived. The random points come from a seed printed at the start;
// TAVRIN_KILL_SEED=<seed> replays a run.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { startApp, type Run } from '../lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverEvents, serverReplies, serverRow } from '../lib/sandbox.ts';
import {
  enqueueInPage,
  killProgram,
  loginViewShown,
  readCounts,
  SIGN_OUT,
  signInThroughView,
  signOutThroughRail,
  storedSession,
  waitForCounts,
} from '../lib/session.ts';
import { waitFor, type Session } from '../lib/webdriver.ts';

const marc = 'marc.lefebvre@horizon-syndic.test';
const rounds = 21;
const seed = Number(process.env.TAVRIN_KILL_SEED ?? Math.floor(Math.random() * 2 ** 32)) >>> 0;

/** mulberry32: a small seeded generator, so that a failing run can be replayed. */
function generator(state: number): () => number {
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}
const random = generator(seed);
const between = (low: number, high: number) => Math.floor(low + random() * (high - low + 1));
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

type Phase = 'sign-in' | 'sync' | 'enqueue';

/** Seven of each, in a seeded order that starts with a sign-in (the home starts signed out). */
function phases(): Phase[] {
  const rest: Phase[] = [];
  for (let n = 0; n < rounds - 1; n++) rest.push((['sign-in', 'sync', 'enqueue'] as const)[(n + 1) % 3]!);
  for (let n = rest.length - 1; n > 0; n--) {
    const m = between(0, n);
    [rest[n], rest[m]] = [rest[m]!, rest[n]!];
  }
  return ['sign-in', ...rest];
}

// An intent as the service sees it, and the state of its item on the service.
type Intent =
  | { name: 'item.status'; payload: { id: string; status: 'IN_PROGRESS' | 'DONE' } }
  | { name: 'item.snooze'; payload: { id: string; until: string } }
  | { name: 'item.reply'; payload: { id: string; reply_body: string } };

interface ItemState {
  status: string;
  snoozedUntil: string | null;
  events: string[];
  replies: string[];
}

/** What the service makes of the intents, each applied once, in order. */
function applyOnce(intents: Intent[]): ItemState {
  const item: ItemState = { status: 'NEW', snoozedUntil: null, events: [], replies: [] };
  const change = (status: string, snoozedUntil: string | null, event: string) => {
    if (item.status === status && item.snoozedUntil === snoozedUntil) return;
    Object.assign(item, { status, snoozedUntil });
    item.events.push(event);
  };
  for (const { name, payload } of intents) {
    if (name === 'item.status') change(payload.status, null, 'ITEM_STATUS_CHANGED');
    else if (name === 'item.snooze') change('SNOOZED', payload.until, 'ITEM_SNOOZED');
    else if (!item.replies.includes(payload.reply_body)) {
      item.replies.push(payload.reply_body);
      change('WAITING_REPLY', null, 'ITEM_REPLY_SENT');
    }
  }
  return item;
}

/** One enqueue round: its item, the intents in the order queued, how many were acknowledged. */
interface Queued {
  item: string;
  intents: Intent[];
  acknowledged: number;
}

async function serverState(id: string): Promise<ItemState> {
  const row = await serverRow('actionable_items', id);
  return {
    status: String(row?.status),
    snoozedUntil: (row?.snoozed_until as string | null | undefined) ?? null,
    events: (await serverEvents(id)).map((e) => e.type),
    replies: (await serverReplies(id)).map((r) => r.body),
  };
}

const errorViewShown = async (session: Session) =>
  (await session.execute<string>('return document.body.innerText;')).includes('Chargement impossible');

describe(`the program killed ${rounds} times (seed ${seed})`, () => {
  let run: Run | undefined;
  let home: string;
  let tenant = '';
  const queued: Queued[] = [];
  const written: string[] = [];
  const stamp = Date.now();

  before(async () => {
    console.log(`kill scenario seed: ${seed} (TAVRIN_KILL_SEED=${seed} replays it)`);
    await clearFaults();
  });
  after(async () => {
    await run?.stop(true);
  });

  /** Start the program in the home and wait until it is usable; answer whether it is signed in. */
  async function restart(): Promise<boolean> {
    run = await startApp(home ? { home } : {});
    home = run.home;
    const { session } = run;
    const signedIn = await waitFor(
      async () => ((await loginViewShown(session)) ? 'anon' : (await session.findAll(SIGN_OUT)).length ? 'authed' : null),
      'the login view or the working layout',
      30000,
    );
    if (signedIn === 'authed') await feedReadable(session);
    return signedIn === 'authed';
  }

  async function feedReadable(session: Session): Promise<void> {
    await waitFor(() => session.find('.feed-view'), 'the feed', 30000);
    await waitForCounts(session, (c) => c.items > 0, 'the feed’s rows', 45000);
    await waitFor(async () => !(await errorViewShown(session)), 'no error view left standing', 10000);
    if (!tenant) tenant = (JSON.parse((await storedSession(session))!) as { tenantId: string }).tenantId;
  }

  async function signIn(session: Session): Promise<void> {
    await signInThroughView(session, marc, demoPassword);
    await waitFor(() => session.find(SIGN_OUT), 'the working layout', 30000);
    await feedReadable(session);
  }

  const kill = async () => {
    await killProgram(run!);
    run = undefined;
  };

  async function signInRound(signedIn: boolean): Promise<void> {
    const { session } = run!;
    if (signedIn) {
      // Signing out discards what waits in the queue: let it drain first.
      await waitForCounts(session, (c) => c.queue === 0, 'the queue to drain before signing out', 60000);
      await signOutThroughRail(session);
      await waitFor(() => loginViewShown(session), 'the login view');
    }
    await signInThroughView(session, marc, demoPassword);
    await sleep(between(0, 3000));
    await kill();
  }

  async function syncRound(): Promise<void> {
    const rows = Array.from({ length: between(5, 40) }, (_, n) => `e2e-kill-${stamp}-${written.length + n}`);
    written.push(...rows);
    const writes = Promise.all(
      rows.map((id) =>
        putServerRow('actionable_items', { id, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Coupure ${id}` }),
      ),
    );
    await sleep(between(0, 1500));
    await kill();
    await writes;
  }

  async function enqueueRound(): Promise<void> {
    const { session } = run!;
    const item = `e2e-kill-item-${stamp}-${queued.length}`;
    await putServerRow('actionable_items', {
      id: item, tenant_id: tenant, category: 'EMAIL', status: 'NEW', priority: '3', title: `Intentions ${item}`,
      sender_name: 'Nadia Perrin', sender_email: 'nadia.perrin@exemple.test',
    });
    const intents: Intent[] = Array.from({ length: between(2, 6) }, (_, n) => {
      const choice = between(0, 3);
      if (choice === 0) return { name: 'item.status', payload: { id: item, status: 'IN_PROGRESS' } };
      if (choice === 1) return { name: 'item.status', payload: { id: item, status: 'DONE' } };
      if (choice === 2) return { name: 'item.snooze', payload: { id: item, until: new Date(Date.UTC(2031, 0, 1, 8, n)).toISOString() } };
      return { name: 'item.reply', payload: { id: item, reply_body: `Réponse ${n} de ${item}` } };
    });
    const round: Queued = { item, intents, acknowledged: 0 };
    queued.push(round);
    const killing = sleep(between(0, 1500)).then(kill);
    for (const intent of intents) {
      try {
        await enqueueInPage(session, intent.name, intent.payload);
        round.acknowledged += 1;
      } catch {
        break; // the program is gone
      }
      await sleep(between(0, 300));
    }
    await killing;
  }

  it('restarts usable after each kill, and the service applied every intent once', async () => {
    const plan = phases();
    let signedIn = await restart();
    for (const [round, phase] of plan.entries()) {
      if (round > 0) signedIn = await restart();
      if (phase === 'sign-in') await signInRound(signedIn);
      else {
        if (!signedIn) await signIn(run!.session);
        await (phase === 'sync' ? syncRound() : enqueueRound());
      }
    }
    assert.equal(plan.length, rounds);

    assert.equal(run, undefined, 'the last round killed the program');
    if (!(await restart())) await signIn(run!.session);
    await waitForCounts(run!.session, (c) => c.queue === 0, 'every queued intent to be applied', 90000);
    const missing = async () => {
      const rows = await run!.session.executeAsync<{ id: string }[] | null>(
        `const done = arguments[arguments.length - 1];
         window.__TAVRIN_AUTOMATION__.query("SELECT id FROM actionable_items WHERE id LIKE 'e2e-kill-%'").then(done, () => done(null));`,
      );
      const ids = new Set((rows ?? []).map((r) => r.id));
      return written.filter((id) => !ids.has(id));
    };
    await waitFor(async () => (await missing()).length === 0, 'every row the service wrote', 60000).catch(() => undefined);
    assert.deepEqual(await missing(), [], 'every row the service wrote arrived');

    for (const { item, intents, acknowledged } of queued) {
      const found = await serverState(item);
      // An intent cut off while being queued may be missing; those before it are all there.
      const fits = [];
      for (let applied = acknowledged; applied <= intents.length; applied++) fits.push(applyOnce(intents.slice(0, applied)));
      assert.ok(
        fits.some((expected) => JSON.stringify(expected) === JSON.stringify(found)),
        `${item}: ${acknowledged} of ${intents.length} acknowledged: ${JSON.stringify(intents.map((i) => i.payload))}\n` +
          `service: ${JSON.stringify(found)}\nonce each: ${fits.map((f) => JSON.stringify(f)).join('\n           ')}`,
      );
    }
    assert.ok(queued.some((q) => q.acknowledged > 0), 'some intents were acknowledged before a kill');
    const final = await readCounts(run!.session);
    assert.ok(final && final.items > 0);
  });
});
