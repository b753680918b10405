import { useCallback, useDeferredValue, useEffect, useMemo, useReducer, useRef, useState, useSyncExternalStore, type KeyboardEvent } from 'react';
import { useLiveQuery } from '../../core/live';
import { useViewShown } from '../../core/catalog';
import { useOpenTarget } from '../../core/palette';
import { ReplicaEmptyView, ErrorView } from '../../core/views';
import { requestedItem } from './alerts';
import { requestStatus } from './intents';
import type { FeedItem } from './item';
import { ItemDetail } from './ItemDetail';
import { FeedList } from './FeedList';
import { feedQuery } from './query';
import { filterByChannels, settleSelection } from './selection';
import { ITEM_TARGET } from './search';
import { useFeedState } from './state';

interface Selection {
  id: string | null;
  /** The user closed the pane: show the placeholder until they pick a row; `id` is the row to come back to. */
  closed: boolean;
}

/** Where the focus goes once the next draw is on screen. */
type FocusRequest = { row: string } | { pane: true; item?: string } | null;

// The row a key moves to from `index`, within `count` rows; undefined for other keys.
function movedIndex(key: string, index: number, count: number): number | undefined {
  switch (key) {
    case 'ArrowDown':
      return Math.min(index + 1, count - 1);
    case 'ArrowUp':
      return Math.max(index - 1, 0);
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return undefined;
  }
}

const OPENED_ITEM_SQL = 'SELECT * FROM actionable_items WHERE id = ?';

/** An item opened from the palette that the list does not hold, live from the replica. */
function OpenedItem({ id, now, onClose }: { id: string; now: number; onClose: () => void }) {
  const result = useLiveQuery<FeedItem>(OPENED_ITEM_SQL, [id]);
  if (result.state === 'error') return <ErrorView error={result.error} />;
  const item = result.state === 'ready' ? result.rows.find((row) => row.id === id) : undefined;
  if (item === undefined) return <p className="feed-placeholder">{result.state === 'loading' ? 'Chargement…' : 'Ce message n’est plus dans le flux'}</p>;
  return <ItemDetail key={item.id} item={item} now={now} onClose={onClose} />;
}

/** The feed: the list of items of the chosen tab and channels, and the selected item. */
export function FeedView() {
  const { tab, sort, channels } = useFeedState();
  // "Réessayer" watches the statement again.
  const [attempt, retry] = useReducer((n: number) => n + 1, 0);
  // Kept hidden between visits, the feed lets its statement go: shown again, it draws the
  // rows it had at once and follows the statement from there.
  const shown = useViewShown();
  const result = useLiveQuery<FeedItem>(feedQuery(tab, sort), [], attempt, !shown);
  const rows = useMemo(() => (result.state === 'ready' ? filterByChannels(result.rows, channels) : []), [result, channels]);
  const [selection, setSelection] = useState<Selection>({ id: null, closed: false });
  const view = useRef<HTMLDivElement>(null);
  const focusRequest = useRef<FocusRequest>(null);
  // The element of this view that last had the focus: when a redraw removes it (an
  // archived row leaving the list, a closed pane), the focus comes back to the list.
  const lastFocused = useRef<HTMLElement | null>(null);

  // A clicked notification's item: selected as soon as it is listed.
  const wanted = useSyncExternalStore(requestedItem.subscribe, requestedItem.get);
  if (wanted && (selection.id !== wanted.id || selection.closed) && rows.some((row) => row.id === wanted.id)) {
    setSelection({ id: wanted.id, closed: false });
  }

  // Once moved, the selection stays moved: an item that comes back later is not reselected.
  const settled = selection.closed ? null : settleSelection(rows, selection.id);
  if (!selection.closed && settled !== selection.id) setSelection({ id: settled, closed: false });
  const tabStop = settled ?? (rows.some((row) => row.id === selection.id) ? selection.id : (rows[0]?.id ?? null));

  // An item opened from the palette shows in the pane even when the tab or the channels
  // leave it out of the list, until the user picks a row.
  const [opened, setOpened] = useState<string | null>(null);
  useOpenTarget<string>(
    ITEM_TARGET,
    useCallback((id) => {
      setOpened(id);
      setSelection({ id, closed: false });
      focusRequest.current = { pane: true, item: id };
    }, []),
  );
  const openedApart = opened !== null && !rows.some((row) => row.id === opened) ? opened : null;

  const select = useCallback((id: string) => {
    // A row picked gives up the focus an item from the palette was waiting for.
    const waiting = focusRequest.current;
    if (waiting && 'item' in waiting) focusRequest.current = null;
    setOpened(null);
    setSelection({ id, closed: false });
  }, []);

  // The request is done once its item is the selection.
  useEffect(() => {
    if (wanted && settled === wanted.id) requestedItem.set(null);
  }, [wanted, settled]);
  const selected = rows.find((row) => row.id === settled);
  // The view's first render leaves the pane to the next one, in the background: opening
  // the feed puts its rows on screen first, and the item follows.
  const paneDrawn = useDeferredValue(true, false);
  // The pane's ages are recomputed at each draw; no timer refreshes them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();

  useEffect(() => {
    // Hidden, nothing can take the focus: a request (an item opened from the palette) waits
    // for the feed to show.
    if (!shown) return;
    const request = focusRequest.current;
    focusRequest.current = null;
    // Only while the focus is nowhere else: the user may have moved on meanwhile.
    const nowhere = document.activeElement === null || document.activeElement === document.body;
    const lost = nowhere && lastFocused.current !== null && !lastFocused.current.isConnected;
    if (request && 'pane' in request) {
      const pane = view.current?.querySelector<HTMLElement>('.feed-detail');
      // An item opened from the palette takes the focus once its pane is drawn.
      if (request.item !== undefined && pane?.dataset.item !== request.item) {
        focusRequest.current = request;
        return;
      }
      pane?.focus();
    } else if (request || lost) {
      const id = request?.row ?? tabStop;
      [...(view.current?.querySelectorAll<HTMLElement>('.feed-row') ?? [])].find((row) => row.dataset.item === id)?.focus();
    }
  });

  const onListKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const id = (event.target as HTMLElement).closest<HTMLElement>('.feed-row')?.dataset.item;
    const index = rows.findIndex((row) => row.id === id);
    if (id === undefined || index < 0) return;
    const moved = movedIndex(event.key, index, rows.length);
    const next = moved === undefined ? undefined : rows[moved];
    if (next) {
      select(next.id);
      focusRequest.current = { row: next.id };
    } else if (event.key === 'Enter') {
      select(id);
      focusRequest.current = { pane: true };
    } else if (event.key === 'Delete') {
      requestStatus(id, 'ARCHIVED');
    } else {
      return;
    }
    event.preventDefault();
  };

  return (
    <div className="feed-view" ref={view} onFocus={(event) => (lastFocused.current = event.target)}>
      <FeedList rows={rows} selected={settled} tabStop={tabStop} onSelect={select} onKeyDown={onListKey}>
        {result.state === 'loading' && <p className="feed-loading">Chargement…</p>}
        {result.state === 'error' && <ErrorView error={result.error} onRetry={retry} />}
        {result.state === 'ready' && rows.length === 0 && (
          <ReplicaEmptyView text="Flux dégagé" hint="Les signaux entrants apparaîtront ici une fois enrichis." />
        )}
      </FeedList>
      <div className="feed-pane">
        {!paneDrawn ? null : openedApart !== null ? (
          <OpenedItem
            id={openedApart}
            now={now}
            onClose={() => {
              setOpened(null);
              focusRequest.current = { row: tabStop ?? '' };
            }}
          />
        ) : selected ? (
          <ItemDetail
            key={selected.id}
            item={selected}
            now={now}
            onClose={() => {
              setSelection({ id: selected.id, closed: true });
              focusRequest.current = { row: selected.id };
            }}
          />
        ) : (
          <p className="feed-placeholder">Sélectionnez un message</p>
        )}
      </div>
    </div>
  );
}
