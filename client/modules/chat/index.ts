import './chat.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { adoptUnownedConversations } from './conversations';

/** The chat with the service's assistant; each user's conversations stay on this computer, apart from others'. */
export const chatModule: ModuleRecord = {
  id: 'chat',
  label: 'Assistant',
  icon: 'message-circle',
  navItems: [{ icon: 'message-circle', label: 'Assistant', route: '/chat' }],
  routes: [{ path: '/chat', component: lazyView(() => import('./ChatView').then((m) => m.ChatView)) }],
  sidePanel: lazyView(() => import('./ConversationList').then((m) => m.ConversationList)),
  start: [adoptUnownedConversations],
};
