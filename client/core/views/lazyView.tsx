import { useEffect, useState, type ComponentType } from 'react';
import { ErrorView } from './ErrorView';
import './views.css';

/** How long a view's code may take to load before the view says it could not. */
export const VIEW_LOAD_LIMIT_MS = 15_000;

/** What the user reads when a view's code did not load. */
export const VIEW_NOT_LOADED = 'Cet écran n’a pas pu être chargé : réessayez, puis redémarrez TAVRIN si cela revient';

function withinLimit<T>(loading: Promise<T>): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`not loaded within ${VIEW_LOAD_LIMIT_MS} ms`)), VIEW_LOAD_LIMIT_MS);
  });
  return Promise.race([loading, late]).finally(() => clearTimeout(timer));
}

// How to start loading each lazy view's code before it is drawn.
const preloads = new WeakMap<ComponentType, () => void>();

/** Start loading `view`'s code now, when it is a lazy view whose code is not there yet. */
export function preloadView(view: ComponentType | undefined): void {
  if (view) preloads.get(view)?.();
}

/**
 * A view whose code is loaded on its first draw rather than with the page: "Chargement…"
 * until it is there, then the view itself (at once on every later draw). When it cannot
 * be loaded, or takes longer than VIEW_LOAD_LIMIT_MS, the error view says so and
 * "Réessayer" loads it again.
 */
export function lazyView(load: () => Promise<ComponentType>): ComponentType {
  let loaded: ComponentType | null = null;
  let loading: Promise<ComponentType> | null = null;

  const loadOnce = (): Promise<ComponentType> => {
    loading ??= withinLimit(load()).then(
      (view) => (loaded = view),
      (cause: unknown) => {
        // The next draw or "Réessayer" asks again.
        loading = null;
        console.error('[tavrin] a view could not be loaded:', cause);
        throw new Error(VIEW_NOT_LOADED, { cause });
      },
    );
    return loading;
  };

  function LazyView() {
    const [view, setView] = useState<ComponentType | null>(() => loaded);
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    const [attempt, setAttempt] = useState(0);

    useEffect(() => {
      if (view) return;
      let shown = true;
      loadOnce().then(
        (found) => shown && setView(() => found),
        (error: unknown) => shown && setFailure({ error }),
      );
      return () => {
        shown = false;
      };
    }, [view, attempt]);

    if (view) {
      const View = view;
      return <View />;
    }
    if (failure) {
      const retry = () => {
        setFailure(null);
        setAttempt((n) => n + 1);
      };
      return <ErrorView error={failure.error} onRetry={retry} />;
    }
    return (
      <div className="centred-view">
        <p className="centred-view-hint">Chargement…</p>
      </div>
    );
  }
  preloads.set(LazyView, () => void loadOnce().catch(() => undefined));
  return LazyView;
}
