import { memo } from 'react';
import { sameRowProps, type RowProps } from '../../core/views';
import { categoryLook } from './categories';
import { requestStatus } from './intents';
import { senderText, type FeedItem } from './item';
import { PriorityDot } from './PriorityDot';

/** Height of one row of the list, in CSS pixels; `.feed-row` has this fixed height. */
export const ROW_HEIGHT = 75;

interface Props {
  item: FeedItem;
  /** Its place in the whole list (`data-row`, from 0), given by the list's row window. */
  row: RowProps;
  /** The number of rows of the list. */
  setSize: number;
  selected: boolean;
  /** The row reached by Tab: the selected one, else the one to come back to. */
  tabStop: boolean;
  /** How long ago the item last changed, as shown. */
  age: string;
  onSelect: (id: string) => void;
}

// Shallow, but the row's place by what it says rather than by its object, made anew at each draw.
const sameRow = (a: Props, b: Props): boolean =>
  a.item === b.item &&
  sameRowProps(a.row, b.row) &&
  a.setSize === b.setSize &&
  a.selected === b.selected &&
  a.tabStop === b.tabStop &&
  a.age === b.age &&
  a.onSelect === b.onSelect;

/**
 * One item of the list: priority, sender, age, title, channel and summary, at its place
 * in the list. Drawn again only when one of its properties changes.
 */
export const ItemRow = memo(function ItemRow({ item, row, setSize, selected, tabStop, age, onSelect }: Props) {
  const category = categoryLook(item.category);
  const position = row['data-row'];
  return (
    <li
      className={item.status === 'NEW' ? 'feed-row feed-unread' : 'feed-row'}
      {...row}
      data-item={item.id}
      role="option"
      aria-selected={selected}
      aria-posinset={position + 1}
      aria-setsize={setSize}
      style={{ top: position * ROW_HEIGHT }}
      tabIndex={tabStop ? 0 : -1}
      onClick={() => onSelect(item.id)}
    >
      <PriorityDot priority={item.priority} />
      <div className="feed-row-body">
        <div className="feed-row-line">
          <span className="feed-row-sender">{senderText(item)}</span>
          <span className="feed-age">{age}</span>
        </div>
        <div className="feed-row-title">{item.title}</div>
        <div className="feed-row-meta">
          <span className="feed-category" style={{ color: `var(${category.colour})` }}>
            {category.label.toUpperCase()}
          </span>
          {item.ai_summary && <span className="feed-row-summary">— {item.ai_summary}</span>}
          <button
            type="button"
            className="feed-row-trash"
            title="Mettre à la corbeille"
            // The Delete key does this from the row; one Tab stop for the whole list.
            tabIndex={-1}
            onClick={(event) => {
              // Trashing an item must not also open it.
              event.stopPropagation();
              requestStatus(item.id, 'ARCHIVED');
            }}
          >
            Corbeille
          </button>
        </div>
      </div>
    </li>
  );
}, sameRow);
