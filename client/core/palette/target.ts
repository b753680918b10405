import { useEffect, useSyncExternalStore } from 'react';
import { navigate } from '../location';
import { valueStore } from '../store';

/** What the palette asked a view to show once it is on screen. */
interface Target {
  kind: string;
  value: unknown;
}

const pending = valueStore<Target | null>(null);

/** Go to `route` and ask the view there to show `value`, a thing of `kind`. */
export function openTarget(route: string, kind: string, value: unknown): void {
  pending.set({ kind, value });
  navigate(route);
}

/**
 * Hand a view the thing of `kind` the palette asked it to show, once, whether the view
 * was already on screen or opens for it.
 */
export function useOpenTarget<T>(kind: string, show: (value: T) => void): void {
  const target = useSyncExternalStore(pending.subscribe, pending.get);
  useEffect(() => {
    if (target === null || target.kind !== kind) return;
    pending.set(null);
    show(target.value as T);
  }, [target, kind, show]);
}

/** Forget a request no view took (sign-out). */
export const forgetOpenTarget = () => pending.set(null);
