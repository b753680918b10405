import { memo } from 'react';
import { categoryLook } from './categories';
import { requestStatus } from './intents';
import { senderText, type FeedItem } from './item';
import { PriorityDot } from './PriorityDot';
import { ROW_HEIGHT } from './listWindow';

interface Props {
  item: FeedItem;
  /** Its place in the whole list, from 0, and the number of rows of the list. */
  position: number;
  setSize: number;
  selected: boolean;
  /** The row reached by Tab: the selected one, else the one to come back to. */
  tabStop: boolean;
  /** How long ago the item last changed, as shown. */
  age: string;
  onSelect: (id: string) => void;
}

/**
 * One item of the list: priority, sender, age, title, channel and summary, at its place
 * in the list. Drawn again only when one of its properties changes.
 */
export const ItemRow = memo(function ItemRow({ item, position, setSize, selected, tabStop, age, onSelect }: Props) {
  const category = categoryLook(item.category);
  return (
    <li
      className={item.status === 'NEW' ? 'feed-row feed-unread' : 'feed-row'}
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
});
