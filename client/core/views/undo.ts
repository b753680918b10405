import { refusalText } from './refusalText';

/** How long a removal waits for "Annuler", in milliseconds. */
export const UNDO_DELAY_MS = 5000;

/** A removal the user asked for, sent once its delay has run out. */
export interface Removal {
  /** Identity of what is removed: its row is hidden while the removal waits and once it went through. */
  key: string;
  /** What the notice says while the removal waits ("Contact « Anne » supprimé"). */
  done: string;
  /** What a refusal begins with ("Contact « Anne » non supprimé"). */
  refused: string;
  /** Sends the removal to the service. */
  send: () => Promise<unknown>;
  /** Called when the removal went through, if a view of the scope is still shown. */
  after?: () => void;
}

/** The notice of a scope: a removal waiting for "Annuler", or the last refusal. */
export type UndoNotice = { kind: 'waiting'; key: string; text: string } | { kind: 'refused'; key: string; text: string } | null;

export interface UndoState {
  /** Keys of the rows not to draw: removals waiting, on their way, or gone through. */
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
}

export function createUndoScope(delayMs = UNDO_DELAY_MS): UndoScope {
  let state: UndoState = { hidden: new Set(), notice: null };
  let waiting: { removal: Removal; timer: ReturnType<typeof setTimeout> } | null = null;
  let views = 0;
  const listeners = new Set<() => void>();

  const update = (next: Partial<UndoState>) => {
    state = { ...state, ...next };
    for (const listener of [...listeners]) listener();
  };
  const without = (key: string) => {
    const hidden = new Set(state.hidden);
    hidden.delete(key);
    return hidden;
  };

  const send = (removal: Removal) => {
    if (waiting?.removal === removal) {
      clearTimeout(waiting.timer);
      waiting = null;
    }
    if (state.notice?.kind === 'waiting' && state.notice.key === removal.key) update({ notice: null });
    let sent: Promise<unknown>;
    try {
      sent = removal.send();
    } catch (failure) {
      sent = Promise.reject(failure);
    }
    sent.then(
      () => {
        if (views > 0) removal.after?.();
      },
      (failure: unknown) =>
        update({
          hidden: without(removal.key),
          notice: { kind: 'refused', key: removal.key, text: `${removal.refused} — ${refusalText(failure)}` },
        }),
    );
  };

  const scope: UndoScope = {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    remove(removal) {
      if (waiting) send(waiting.removal);
      const timer = setTimeout(() => send(removal), delayMs);
      waiting = { removal, timer };
      update({ hidden: new Set(state.hidden).add(removal.key), notice: { kind: 'waiting', key: removal.key, text: removal.done } });
    },
    cancel() {
      if (!waiting) return;
      const { removal, timer } = waiting;
      clearTimeout(timer);
      waiting = null;
      update({ hidden: without(removal.key), notice: null });
    },
    dismiss() {
      if (state.notice?.kind === 'refused') update({ notice: null });
    },
    flush() {
      if (waiting) send(waiting.removal);
    },
    attach() {
      views++;
      let attached = true;
      return () => {
        if (!attached) return;
        attached = false;
        views--;
        if (views === 0) scope.flush();
      };
    },
  };
  return scope;
}
