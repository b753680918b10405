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

  useEffect(() => {
    let shown = true;
    api.get(FOLDERS_PATH).then(foldersFrom).then(
      (names) => {
        if (shown) setFolders(names);
      },
      // A failed folder list keeps the entries there were.
      () => undefined,
    );
    return () => {
      shown = false;
    };
  }, [version]);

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
    </nav>
  );
}
