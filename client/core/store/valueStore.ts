/** One value with change listeners, readable by React's useSyncExternalStore. */
export interface ValueStore<T> {
  get(): T;
  set(value: T): void;
  /** Call `listener` after every change; return the function that stops it. */
  subscribe(listener: () => void): () => void;
}

export function valueStore<T>(initial: T): ValueStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      if (Object.is(next, value)) return;
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
