import { currentBearer, SessionEnded, type Bearer } from '../api';
import { deliverIntent } from '../queue';
import { failureText } from '../text';
import { keepForLater, type RemovalIntent } from './removalIntent';

/** How long a removal waits for "Annuler", in milliseconds. */
export const UNDO_DELAY_MS = 5000;

/** A removal the user asked for, sent once its delay has run out. */
export type Removal = {
  /** Identity of what is removed: its row is hidden while the removal waits and once it went through. */
  key: string;
  /** What the notice says while the removal waits ("Contact « Anne » supprimé"). */
  done: string;
  /** What a refusal begins with ("Contact « Anne » non supprimé"). */
  refused: string;
  /** Called when the removal went through, if a view of the scope is still shown. */
  after?: () => void;
} & (
  /** The payload of the scope's intent, sent under the session that asked for the removal. */
  | { payload: Record<string, unknown> }
  /** A removal of something kept in this page only: done here, with no session. */
  | { local: () => Promise<unknown> }
);

/** The notice of a scope: a removal waiting for "Annuler", or the last refusal. */
export type UndoNotice = { kind: 'waiting'; key: string; text: string } | { kind: 'refused'; key: string; text: string } | null;

export interface UndoState {
  /** Keys of the rows not to draw: removals waiting, on their way, or gone through while the list is shown. */
  hidden: ReadonlySet<string>;
  notice: UndoNotice;
}

/**
 * The removals of one list (a module's view and whatever else shows its rows). One
 * removal waits at a time: asking for another sends the one waiting at once.
 */
export interface UndoScope {
  get(): UndoState;
  subscribe(listener: () => void): () => void;
  /** Hide the row and send the removal after the delay, unless cancelled first. */
  remove(removal: Removal): void;
  /** "Annuler": the waiting removal is never sent and its row comes back. */
  cancel(): void;
  /** Close the refusal notice. */
  dismiss(): void;
  /** Send the waiting removal now. */
  flush(): void;
  /** A view of the scope is shown; the returned function says it is gone, and the last one gone sends what waits. */
  attach(): () => void;
  /** Drop everything: the removal waiting is not sent, and answers on their way are ignored. */
  forget(): void;
  /**
   * Send the waiting removal now and wait, at most `ms`, for every removal on its way. One
   * that has not gone through by then (no network, the service failing, its session over,
   * too slow) is kept in the offline queue, to be sent with the other intents; one the
   * service refused for good is set aside with the refused intents, where the user sees it.
   */
  settle(ms: number): Promise<void>;
}

// Every scope made, so that sign-out and the window's closing reach what they hold.
const scopes = new Set<UndoScope>();

/**
 * At sign-out, once what waited was settled: no notice or hidden row of the user leaving is
 * kept for the next one, and a removal asked for since is dropped unsent.
 */
export function forgetRemovals(): void {
  for (const scope of scopes) scope.forget();
}

/** Settle the removals of every scope (see UndoScope.settle), in at most about `ms`. Never throws. */
export async function settleRemovals(ms: number): Promise<void> {
  await Promise.all([...scopes].map((scope) => scope.settle(ms)));
}

/** How long the window's closing and a sign-out wait for removals on their way. */
export const SETTLE_REMOVALS_MS = 4000;

// A removal's delivery key: the same for every attempt of this removal, unlike any other.
let removalNumber = 0;
const removalKey = () => `removal-${Date.now().toString(36)}-${(++removalNumber).toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

interface Asked {
  removal: Removal;
  /** The session signed in when the user asked: the removal goes under it or not at all. */
  bearer: Bearer | null;
  id: string;
}

/**
 * The removals of one list, sent with `intent`'s handler (none for removals kept in this
 * page only). The scope registers nothing: what it keeps for later goes through the offline
 * queue, which knows the intent from the record of the module that declares it.
 */
export function createUndoScope(intent: RemovalIntent | null = null, delayMs = UNDO_DELAY_MS): UndoScope {
  let notice: UndoNotice = null;
  let waiting: { asked: Asked; timer: ReturnType<typeof setTimeout> } | null = null;
  // Removals sent and not answered yet, with their outcome: null once through, else the failure.
  const onTheirWay = new Map<Asked, Promise<{ failure: unknown } | null>>();
  // Sent and not answered yet, and gone through, while a view is shown.
  const sending = new Set<string>();
  const gone = new Set<string>();
  let state: UndoState = { hidden: new Set(), notice };
  let views = 0;
  // Raised by `forget`: an answer to a removal sent before it changes nothing.
  let generation = 0;
  const listeners = new Set<() => void>();

  const changed = () => {
    const hidden = new Set([...gone, ...sending]);
    if (waiting) hidden.add(waiting.asked.removal.key);
    state = { hidden, notice };
    for (const listener of [...listeners]) listener();
  };

  const deliver = ({ removal, bearer, id }: Asked): Promise<unknown> => {
    if ('local' in removal) return removal.local();
    if (!intent) return Promise.reject(new Error('a removal with a payload needs a scope with an intent'));
    if (bearer === null) return Promise.reject(new SessionEnded());
    return deliverIntent(intent.handler, removal.payload, { idempotencyKey: id, bearer });
  };

  const send = (asked: Asked) => {
    const { removal } = asked;
    if (waiting?.asked === asked) {
      clearTimeout(waiting.timer);
      waiting = null;
    }
    if (notice?.kind === 'waiting' && notice.key === removal.key) notice = null;
    sending.add(removal.key);
    changed();
    let sent: Promise<unknown>;
    try {
      sent = deliver(asked);
    } catch (failure) {
      sent = Promise.reject(failure);
    }
    onTheirWay.set(
      asked,
      sent.then(
        () => null,
        (failure: unknown) => ({ failure }),
      ),
    );
    void sent.catch(() => undefined).finally(() => onTheirWay.delete(asked));
    const own = generation;
    sent.then(
      () => {
        if (own !== generation) return;
        sending.delete(removal.key);
        if (views > 0) {
          gone.add(removal.key);
          removal.after?.();
        }
        changed();
      },
      (failure: unknown) => {
        if (own !== generation) return;
        sending.delete(removal.key);
        notice = { kind: 'refused', key: removal.key, text: `${removal.refused} — ${failureText(failure)}` };
        changed();
      },
    );
  };

  const scope: UndoScope = {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    remove(removal) {
      if (waiting) send(waiting.asked);
      const asked: Asked = { removal, bearer: currentBearer(), id: removalKey() };
      const timer = setTimeout(() => send(asked), delayMs);
      waiting = { asked, timer };
      notice = { kind: 'waiting', key: removal.key, text: removal.done };
      changed();
    },
    cancel() {
      if (!waiting) return;
      clearTimeout(waiting.timer);
      waiting = null;
      notice = null;
      changed();
    },
    dismiss() {
      if (notice?.kind !== 'refused') return;
      notice = null;
      changed();
    },
    flush() {
      if (waiting) send(waiting.asked);
    },
    attach() {
      views++;
      let attached = true;
      return () => {
        if (!attached) return;
        attached = false;
        views--;
        if (views > 0) return;
        // The next view asks for the list afresh: what went or is on its way is no longer hidden
        // by hand (a removal that goes through while a view is shown is hidden again then).
        scope.flush();
        gone.clear();
        sending.clear();
        changed();
      };
    },
    async settle(ms) {
      scope.flush();
      if (onTheirWay.size === 0) return;
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<'late'>((resolve) => (timer = setTimeout(() => resolve('late'), ms)));
      await Promise.all(
        [...onTheirWay].map(async ([asked, outcome]) => {
          const ended = await Promise.race([outcome, late]);
          if (ended === null || !intent || !('payload' in asked.removal)) return;
          await keepForLater(intent, asked.id, asked.removal.payload, ended === 'late' ? new Error('trop lent') : ended.failure);
        }),
      );
      clearTimeout(timer);
    },
    forget() {
      generation++;
      if (waiting) clearTimeout(waiting.timer);
      waiting = null;
      notice = null;
      gone.clear();
      sending.clear();
      changed();
    },
  };
  scopes.add(scope);
  return scope;
}
