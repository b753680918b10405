import { useEffect, useSyncExternalStore } from 'react';
import type { Removal, UndoNotice, UndoScope } from './undo';

export interface Undo {
  hidden: ReadonlySet<string>;
  notice: UndoNotice;
  remove: (removal: Removal) => void;
  cancel: () => void;
  dismiss: () => void;
}

/**
 * A view's hold on an undo scope: its state, redrawn on every change, and its actions.
 * While the view is shown a removal waits for "Annuler"; when the last view of the scope
 * goes, the removal waiting is sent at once.
 */
export function useUndo(scope: UndoScope): Undo {
  const { hidden, notice } = useSyncExternalStore(scope.subscribe, scope.get);
  useEffect(() => scope.attach(), [scope]);
  return { hidden, notice, remove: scope.remove, cancel: scope.cancel, dismiss: scope.dismiss };
}
