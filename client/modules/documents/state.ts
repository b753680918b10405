import { useSyncExternalStore } from 'react';
import { valueStore } from '../../core/store';

/** The folder shown, shared by the folder panel and the view; lives as long as the page. */
export interface DocumentsViewState {
  /** "all", or a folder name. */
  folder: string;
  /** Raised by every change of the archive: the listing and the folder list reload. */
  version: number;
}

export const ALL_FOLDERS = 'all';

const store = valueStore<DocumentsViewState>({ folder: ALL_FOLDERS, version: 0 });

export const currentDocumentsState = store.get;

export function selectFolder(folder: string): void {
  store.set({ ...store.get(), folder });
}

export function bumpDocuments(): void {
  const now = store.get();
  store.set({ ...now, version: now.version + 1 });
}

export function useDocumentsState(): DocumentsViewState {
  return useSyncExternalStore(store.subscribe, store.get);
}
