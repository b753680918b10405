import { Icon } from '../../core/views';
import { conversations, useConversations } from './conversations';
import { NEW_TITLE } from './store';

/** The side panel: a new conversation, then the history with the active one highlighted. */
export function ConversationList() {
  const { conversations: list, activeId } = useConversations();
  return (
    <nav className="chat-panel">
      <button type="button" className="chat-new" onClick={() => conversations.create()}>
        <Icon name="plus" size={15} />
        {NEW_TITLE}
      </button>
      <h2 className="chat-panel-heading">Historique</h2>
      {list.length === 0 ? (
        <p className="chat-panel-empty">Aucune conversation.</p>
      ) : (
        <ul className="chat-history">
          {list.map((record) => (
            <li key={record.id} className="chat-entry" aria-current={record.id === activeId}>
              <Icon name="message-square" size={14} />
              <button type="button" className="chat-entry-title" title={record.title} onClick={() => conversations.activate(record.id)}>
                {record.title}
              </button>
              <button type="button" className="chat-entry-delete" title="Supprimer" aria-label="Supprimer" onClick={() => conversations.remove(record.id)}>
                <Icon name="trash-2" size={14} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </nav>
  );
}
