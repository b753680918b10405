import type { CSSProperties } from 'react';
import { Icon } from '../../core/views';
import { CHANNEL_CODES, categoryLook } from './categories';
import { TABS, type SortKey } from './query';
import { clearChannels, setSort, setTab, toggleChannel, useFeedState } from './state';

/** The side panel of the feed: tabs, channel filter and order. */
export function FeedPanel() {
  const { tab, sort, channels } = useFeedState();
  return (
    <nav className="feed-panel">
      <h2 className="feed-panel-heading">Flux</h2>
      <ul className="feed-tabs">
        {TABS.map((t) => (
          <li key={t.key}>
            <button type="button" className="feed-tab" data-tab={t.key} aria-current={t.key === tab} onClick={() => setTab(t.key)}>
              <Icon name={t.icon} size={15} />
              {t.label}
            </button>
          </li>
        ))}
      </ul>
      <div className="feed-panel-subheading">
        <h3>Canaux</h3>
        {channels.size > 0 && (
          <button type="button" className="feed-reset" onClick={clearChannels}>
            Réinitialiser
          </button>
        )}
      </div>
      <ul className="feed-channels">
        {CHANNEL_CODES.map((code) => {
          const { label, colour } = categoryLook(code);
          const on = channels.has(code);
          return (
            <li key={code}>
              <button
                type="button"
                className="feed-channel"
                data-channel={code}
                aria-pressed={on}
                style={{ '--channel-colour': `var(${colour})` } as CSSProperties}
                onClick={() => toggleChannel(code)}
              >
                <span className="feed-swatch" />
                {label}
              </button>
            </li>
          );
        })}
      </ul>
      <label className="feed-sort">
        Trier par
        <select value={sort} onChange={(e) => setSort(e.target.value as SortKey)}>
          <option value="priority">Priorité</option>
          <option value="recent">Récent</option>
        </select>
      </label>
    </nav>
  );
}
