import './documents.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';
import { documentDeletion } from './removals';

/** The organisation's file archive, read from the business API (not part of the replica). */
export const documentsModule: ModuleRecord = {
  id: 'documents',
  label: 'Documents',
  icon: 'folder',
  navItems: [{ icon: 'folder', label: 'Documents', route: '/documents' }],
  routes: [{ path: '/documents', component: lazyView(() => import('./DocumentsView').then((m) => m.DocumentsView)) }],
  sidePanel: lazyView(() => import('./FolderPanel').then((m) => m.FolderPanel)),
  intents: [documentDeletion],
};
