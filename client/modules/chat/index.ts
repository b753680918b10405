import './chat.css';
import type { ModuleRecord } from '../../core/catalog';
import { ChatView } from './ChatView';
import { ConversationList } from './ConversationList';

/** The chat with the service's assistant; the conversations stay on this installation. */
export const chatModule: ModuleRecord = {
  id: 'chat',
  label: 'Assistant',
  icon: 'message-circle',
  navItems: [{ icon: 'message-circle', label: 'Assistant', route: '/chat' }],
  routes: [{ path: '/chat', component: ChatView }],
  sidePanel: ConversationList,
};
