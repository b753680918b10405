import { api } from '../../core/api';
import { failureText } from '../../core/text';
import { openDownloadLink } from '../../core/links';
import { ALL_FOLDERS } from './state';

const query = (key: string) => `?key=${encodeURIComponent(key)}`;

/** The listing request of a folder ("all": the whole archive). */
export const listingPath = (folder: string) =>
  folder === ALL_FOLDERS ? '/api/v1/documents' : `/api/v1/documents?folder=${encodeURIComponent(folder)}`;

export const FOLDERS_PATH = '/api/v1/documents/folders';

/**
 * Send the files one after the other into `folder`, each as its own form. Stop at the first
 * failure: the files before it stay stored, the ones after it are not sent. Resolve with the
 * failure's text for the user, or null when every file was sent. `onProgress` hears how far
 * the whole batch has gone, from 0 to 1, each file counting for its size.
 */
export async function uploadFiles(
  files: readonly File[],
  folder: string,
  onProgress?: (fraction: number) => void,
): Promise<string | null> {
  const total = files.reduce((size, file) => size + file.size, 0);
  let before = 0;
  for (const file of files) {
    const form = new FormData();
    form.append('file', file, file.name);
    if (folder !== ALL_FOLDERS) form.append('folder', folder);
    const share = (fraction: number) => (total === 0 ? 1 : (before + fraction * file.size) / total);
    try {
      await api.upload('/api/v1/documents/upload', form, onProgress && { onProgress: (fraction) => onProgress(share(fraction)) });
      before += file.size;
    } catch (failure) {
      return failureText(failure);
    }
  }
  return null;
}

/**
 * Ask for a download link and open it (in the system's browser inside the host). Throw
 * LinkRefused for a link off the service's origins, and what the link request throws.
 */
export async function openDownload(key: string): Promise<void> {
  const answer = await api.get<{ url?: unknown }>(`/api/v1/documents/download${query(key)}`);
  if (typeof answer?.url !== 'string' || answer.url === '') return;
  await openDownloadLink(answer.url);
}

/** The path that deletes the document stored under `key`. */
export const documentDeletionPath = (key: string) => `/api/v1/documents${query(key)}`;
