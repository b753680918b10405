import { categoryLook } from './categories';
import { requestStatus } from './intents';
import { senderText, type FeedItem } from './item';
import { PriorityDot } from './PriorityDot';
import { relativeAge } from './time';

interface Props {
  item: FeedItem;
  selected: boolean;
  /** The row reached by Tab: the selected one, else the one to come back to. */
  tabStop: boolean;
  now: number;
  onSelect: (id: string) => void;
}

/** One item of the list: priority, sender, age, title, channel and summary. */
export function ItemRow({ item, selected, tabStop, now, onSelect }: Props) {
  const category = categoryLook(item.category);
  return (
    <li
      className={item.status === 'NEW' ? 'feed-row feed-unread' : 'feed-row'}
      data-item={item.id}
      role="option"
      aria-selected={selected}
      tabIndex={tabStop ? 0 : -1}
      onClick={() => onSelect(item.id)}
    >
      <PriorityDot priority={item.priority} />
      <div className="feed-row-body">
        <div className="feed-row-line">
          <span className="feed-row-sender">{senderText(item)}</span>
          <span className="feed-age">{relativeAge(item.updated_at, now)}</span>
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
}
