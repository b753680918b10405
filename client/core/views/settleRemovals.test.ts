// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FakeDatabase } from '../../testing/fakeDatabase';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

// A fresh page each time: no scope, no intent registered, user A signed in on their replica.
let undo: typeof import('./undo');
let api: typeof import('../api');
let queue: typeof import('../queue');
let db: FakeDatabase;
beforeEach(async () => {
  vi.resetModules();
  vi.useFakeTimers();
  undo = await import('./undo');
  api = await import('../api');
  queue = await import('../queue');
  const replica = await import('../replica');
  replica.openDb('user-a', 'key');
  db = replica.getDb() as FakeDatabase;
  api.setBearerToken('token-a');
});
afterEach(() => vi.useRealTimers());

/** A scope whose intent answers each call with what `answer` gives for the payload's id. */
function contacts(answer: (id: string) => Promise<unknown>, name = 'contact.delete') {
  const sent: string[] = [];
  const scope = undo.createUndoScope({
    name,
    handler: async (payload, { bearer }) => {
      const { id } = payload as { id: string };
      sent.push(`${id}:${bearer.token}`);
      return answer(id);
    },
  });
  const remove = (id: string) => void scope.remove({ key: id, done: `${id} supprimé`, refused: `${id} non supprimé`, payload: { id } });
  return { scope, sent, remove };
}

const queued = () => db.executed.filter((s) => s.sql === queue.ENQUEUE_SQL).map((s) => s.parameters);
const setAside = () => db.executed.filter((s) => s.sql.startsWith('INSERT INTO failed_intents')).map((s) => [s.parameters[1], s.parameters[2], s.parameters[3]]);

describe('removals waiting for "Annuler" when the window closes or the session ends', () => {
  it('sends the waiting one at once, under the session that asked for it', async () => {
    const { sent, remove } = contacts(async () => undefined);
    remove('c1');
    api.setBearerToken('token-b');
    await undo.settleRemovals(1000);
    // The session that asked has ended: nothing goes under the next one's token.
    expect(sent).toEqual([]);
    expect(queued()).toEqual([['contact.delete', '{"id":"c1"}']]);
  });

  it('keeps in the queue what fails for now or is too slow, and sets aside what the service refuses', async () => {
    const answers: Record<string, () => Promise<unknown>> = {
      ok: async () => undefined,
      offline: async () => Promise.reject(new TypeError('Failed to fetch')),
      refused: async () => Promise.reject(new api.ApiError(403, 'Droits insuffisants')),
      slow: () => new Promise(() => undefined),
    };
    // One scope for each: one removal waits at a time in a scope.
    const scopes = Object.keys(answers).map((id) => {
      const scope = contacts(answers[id]!, `${id}.delete`);
      scope.remove(id);
      return scope;
    });
    const settled = undo.settleRemovals(1000);
    await vi.advanceTimersByTimeAsync(1000);
    await settled;
    expect(scopes.flatMap((s) => s.sent)).toEqual(['ok:token-a', 'offline:token-a', 'refused:token-a', 'slow:token-a']);
    expect(queued()).toEqual([
      ['offline.delete', '{"id":"offline"}'],
      ['slow.delete', '{"id":"slow"}'],
    ]);
    expect(setAside()).toEqual([['refused.delete', '{"id":"refused"}', 403]]);
  });

  it('counts a thing already gone as deleted', async () => {
    api.setBearerToken('token-a');
    const del = vi.spyOn(api.api, 'del').mockRejectedValue(new api.ApiError(404, 'Contact introuvable'));
    const { deletionIntent } = await import('./removalIntent');
    const intent = deletionIntent('contact.delete', ({ id }) => `/api/v1/contacts/${String(id)}`);
    const delivery = { idempotencyKey: 'k', bearer: api.currentBearer()! };
    await expect(intent.handler({ id: 'c1' }, delivery)).resolves.toBeUndefined();
    expect(del).toHaveBeenCalledWith('/api/v1/contacts/c1', delivery);
    del.mockRejectedValue(new api.ApiError(409, 'Encore rattaché'));
    await expect(intent.handler({ id: 'c1' }, delivery)).rejects.toThrow('Encore rattaché');
  });
});
