import { useMemo, useState } from 'react';
import { useLiveQuery } from '../../core/live';
import { EmptyView, ErrorView } from '../../core/views';
import type { FeedItem } from './item';
import { ItemDetail } from './ItemDetail';
import { ItemRow } from './ItemRow';
import { feedQuery } from './query';
import { filterByChannels, settleSelection } from './selection';
import { useFeedState } from './state';

interface Selection {
  id: string | null;
  /** The user closed the pane: show the placeholder until they pick a row. */
  closed: boolean;
}

/** The feed: the list of items of the chosen tab and channels, and the selected item. */
export function FeedView() {
  const { tab, sort, channels } = useFeedState();
  const result = useLiveQuery<FeedItem>(feedQuery(tab, sort));
  const rows = useMemo(() => (result.state === 'ready' ? filterByChannels(result.rows, channels) : []), [result, channels]);
  const [selection, setSelection] = useState<Selection>({ id: null, closed: false });

  // Once moved, the selection stays moved: an item that comes back later is not reselected.
  const settled = selection.closed ? null : settleSelection(rows, selection.id);
  if (!selection.closed && settled !== selection.id) setSelection({ id: settled, closed: false });

  const select = (id: string) => setSelection({ id, closed: false });
  const selected = rows.find((row) => row.id === settled);
  // Ages are recomputed at each draw; no timer refreshes them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();

  return (
    <div className="feed-view">
      <div className="feed-list">
        {result.state === 'loading' && <p className="feed-loading">Chargement…</p>}
        {result.state === 'error' && <ErrorView error={result.error} />}
        {result.state === 'ready' && rows.length === 0 && (
          <EmptyView text="Flux dégagé" hint="Les signaux entrants apparaîtront ici une fois enrichis." />
        )}
        {rows.length > 0 && (
          <ul>
            {rows.map((item) => (
              <ItemRow key={item.id} item={item} selected={item.id === settled} now={now} onSelect={select} />
            ))}
          </ul>
        )}
      </div>
      <div className="feed-pane">
        {selected ? (
          <ItemDetail key={selected.id} item={selected} now={now} onClose={() => setSelection({ id: null, closed: true })} />
        ) : (
          <p className="feed-placeholder">Sélectionnez un message</p>
        )}
      </div>
    </div>
  );
}
