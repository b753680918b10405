import { Fragment, useMemo } from 'react';
import { Icon, UndoToast, useRowWindow, useUndo } from '../../core/views';
import { conversations, useConversations } from './conversations';
import { conversationRemovals, removeConversation } from './removals';
import { NEW_TITLE, type Conversation } from './store';

/** Height of one entry in CSS pixels; `.chat-entry` has this fixed height. */
export const ENTRY_HEIGHT = 30;

/** The history; only the entries in sight are drawn, so a long history stays quick. */
function History({ list, activeId }: { list: readonly Conversation[]; activeId: string | null }) {
  const { parts, below, box, row } = useRowWindow(list.length, ENTRY_HEIGHT);
  return (
    <ul className="chat-history" {...box}>
      {parts.map(({ index, gap }) => {
        const record = list[index] as Conversation;
        return (
          <Fragment key={record.id}>
            {gap > 0 && <li className="chat-gap" aria-hidden style={{ height: gap }} />}
            <li className="chat-entry" aria-current={record.id === activeId} {...row(index)}>
              <Icon name="message-square" size={14} />
              <button type="button" className="chat-entry-title" title={record.title} onClick={() => conversations.activate(record.id)}>
                {record.title}
              </button>
              <button type="button" className="chat-entry-delete" title="Supprimer" aria-label="Supprimer" onClick={() => removeConversation(record)}>
                <Icon name="trash-2" size={14} />
              </button>
            </li>
          </Fragment>
        );
      })}
      {below > 0 && <li className="chat-gap" aria-hidden style={{ height: below }} />}
    </ul>
  );
}

/** The side panel: a new conversation, then the history with the active one highlighted. */
export function ConversationList() {
  const { conversations: all, activeId } = useConversations();
  const undo = useUndo(conversationRemovals);
  const list = useMemo(() => all.filter((record) => !undo.hidden.has(record.id)), [all, undo.hidden]);
  return (
    <nav className="chat-panel">
      <button type="button" className="chat-new" onClick={() => conversations.create()}>
        <Icon name="plus" size={15} />
        {NEW_TITLE}
      </button>
      <h2 className="chat-panel-heading">Historique</h2>
      {list.length === 0 ? <p className="chat-panel-empty">Aucune conversation.</p> : <History list={list} activeId={activeId} />}
      <UndoToast undo={undo} />
    </nav>
  );
}
