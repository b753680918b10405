/** One stored file as the service lists it. */
export interface StoredDocument {
  id: string;
  name: string;
  contentType: string;
  folderPath: string;
  sizeBytes: number;
  updatedAt: string;
  /** Storage key of the download and delete calls; null while the file offers no action. */
  path: string | null;
  status: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The documents of a listing answer. Throw when the answer is not a list. */
export function documentsFrom(answer: unknown): StoredDocument[] {
  if (!Array.isArray(answer)) throw new Error('Réponse inattendue du service : une liste de documents est attendue');
  return answer
    .filter((doc): doc is Record<string, unknown> => typeof doc === 'object' && doc !== null)
    .map((doc) => ({
      id: text(doc.id),
      name: text(doc.name),
      contentType: text(doc.content_type),
      folderPath: text(doc.folder_path),
      sizeBytes: typeof doc.size_bytes === 'number' ? doc.size_bytes : 0,
      updatedAt: text(doc.updated_at),
      path: typeof doc.path === 'string' && doc.path !== '' ? doc.path : null,
      status: text(doc.status),
    }));
}

/** The folder names of a folder-list answer, in the service's order; nothing else is kept. */
export function foldersFrom(answer: unknown): string[] {
  if (!Array.isArray(answer)) throw new Error('Réponse inattendue du service : une liste de dossiers est attendue');
  return answer.filter((name): name is string => typeof name === 'string');
}
