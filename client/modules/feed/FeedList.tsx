import type { KeyboardEvent, ReactNode } from 'react';
import { useRowWindow } from '../../core/views';
import type { FeedItem } from './item';
import { ItemRow, ROW_HEIGHT } from './ItemRow';
import { relativeAge } from './time';

/** Rows drawn beyond each edge of the list in sight: at 75 px a row, four cover a short scroll. */
const OVERSCAN = 4;

interface FeedListProps {
  rows: readonly FeedItem[];
  /** The selected item's id, and the row reached by Tab. */
  selected: string | null;
  tabStop: string | null;
  onSelect: (id: string) => void;
  onKeyDown: (event: KeyboardEvent<HTMLUListElement>) => void;
  /** What the list says instead of rows: loading, the error, the empty feed. */
  children?: ReactNode;
}

/**
 * The feed's scrolling list: only the rows in sight and a few around them are drawn, plus
 * the Tab stop and the focused row wherever they are. Scrolling draws this list again,
 * never the detail pane beside it.
 */
export function FeedList({ rows, selected, tabStop, onSelect, onKeyDown, children }: FeedListProps) {
  const keep = rows.findIndex((row) => row.id === tabStop);
  const drawn = useRowWindow(rows.length, ROW_HEIGHT, { keep, overscan: OVERSCAN });
  // Ages are recomputed at each draw; no timer refreshes them.
  // eslint-disable-next-line react-hooks/purity -- the time of the draw is the point
  const now = Date.now();
  return (
    <div className="feed-list" {...drawn.box}>
      {children}
      {rows.length > 0 && (
        <ul role="listbox" aria-label="Messages" onKeyDown={onKeyDown} style={{ height: rows.length * ROW_HEIGHT }}>
          {drawn.parts.map(({ index }) => {
            const item = rows[index] as FeedItem;
            return (
              <ItemRow
                key={item.id}
                item={item}
                row={drawn.row(index)}
                setSize={rows.length}
                selected={item.id === selected}
                tabStop={item.id === tabStop}
                age={relativeAge(item.updated_at, now)}
                onSelect={onSelect}
              />
            );
          })}
        </ul>
      )}
    </div>
  );
}
