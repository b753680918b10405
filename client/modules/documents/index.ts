import './documents.css';
import type { ModuleRecord } from '../../core/catalog';
import { DocumentsView } from './DocumentsView';
import { FolderPanel } from './FolderPanel';

/** The organisation's file archive, read from the business API (not part of the replica). */
export const documentsModule: ModuleRecord = {
  id: 'documents',
  label: 'Documents',
  icon: 'folder',
  navItems: [{ icon: 'folder', label: 'Documents', route: '/documents' }],
  routes: [{ path: '/documents', component: DocumentsView }],
  sidePanel: FolderPanel,
};
