import { useEffect, useState } from 'react';
import { api } from '../../core/api';
import { Icon } from '../../core/views';
import { FOLDERS_PATH } from './actions';
import { foldersFrom } from './document';
import { ALL_FOLDERS, selectFolder, useDocumentsState } from './state';

/** The side panel of the documents: the whole archive, then one entry per folder. */
export function FolderPanel() {
  const { folder, version } = useDocumentsState();
  const [folders, setFolders] = useState<string[]>([]);
  const [failed, setFailed] = useState(false);
  // Raised by "Réessayer" after a failed folder list.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let shown = true;
    api.get(FOLDERS_PATH).then(foldersFrom).then(
      (names) => {
        if (!shown) return;
        setFolders(names);
        setFailed(false);
      },
      // A failed folder list keeps the entries there were, and says so.
      () => shown && setFailed(true),
    );
    return () => {
      shown = false;
    };
  }, [version, attempt]);

  return (
    <nav className="documents-panel">
      <h2 className="documents-panel-heading">Documents</h2>
      <ul>
        <li>
          <button type="button" className="documents-folder" aria-current={folder === ALL_FOLDERS} onClick={() => selectFolder(ALL_FOLDERS)}>
            <Icon name="hard-drive" size={15} />
            <span className="documents-folder-name">Tous les fichiers</span>
          </button>
        </li>
        {folders.map((name) => (
          <li key={name}>
            <button type="button" className="documents-folder" data-folder={name} title={name} aria-current={folder === name} onClick={() => selectFolder(name)}>
              <Icon name="folder" size={15} />
              <span className="documents-folder-name">{name}</span>
            </button>
          </li>
        ))}
      </ul>
      {failed && (
        <p className="documents-panel-failed" role="alert">
          Dossiers non chargés
          <button type="button" className="documents-panel-retry" onClick={() => setAttempt((n) => n + 1)}>
            Réessayer
          </button>
        </p>
      )}
    </nav>
  );
}
