import { failureText } from '../text';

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
}

// Every scope made, so that sign-out can drop what they hold for the user leaving.
const scopes = new Set<UndoScope>();

/**
 * At sign-out, before the token goes: a removal still waiting for "Annuler" is dropped
 * unsent (its row stays on the service), and no notice or hidden row of the user leaving is
 * kept for the next one.
 */
export function forgetRemovals(): void {
  for (const scope of scopes) scope.forget();
}

export function createUndoScope(delayMs = UNDO_DELAY_MS): UndoScope {
  let notice: UndoNotice = null;
  let waiting: { removal: Removal; timer: ReturnType<typeof setTimeout> } | null = null;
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
    if (waiting) hidden.add(waiting.removal.key);
    state = { hidden, notice };
    for (const listener of [...listeners]) listener();
  };

  const send = (removal: Removal) => {
    if (waiting?.removal === removal) {
      clearTimeout(waiting.timer);
      waiting = null;
    }
    if (notice?.kind === 'waiting' && notice.key === removal.key) notice = null;
    sending.add(removal.key);
    changed();
    let sent: Promise<unknown>;
    try {
      sent = removal.send();
    } catch (failure) {
      sent = Promise.reject(failure);
    }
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
      if (waiting) send(waiting.removal);
      const timer = setTimeout(() => send(removal), delayMs);
      waiting = { removal, timer };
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
      if (waiting) send(waiting.removal);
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
