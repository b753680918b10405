import { memo, useState } from 'react';
import { Icon, sameRowProps, type RowProps } from '../../core/views';
import { deleteDocument, openDownload } from './actions';
import type { StoredDocument } from './document';
import { dateText, iconFor, sizeText } from './format';
import { bumpDocuments } from './state';

/** A row action's button: disabled while its own call runs; a failure is not reported. */
function RowAction({ label, icon, className, run }: { label: string; icon: string; className: string; run: () => Promise<void> }) {
  const [running, setRunning] = useState(false);
  return (
    <button
      type="button"
      className={`documents-action ${className}`}
      title={label}
      aria-label={label}
      disabled={running}
      onClick={() => {
        setRunning(true);
        run()
          .catch(() => undefined)
          .finally(() => setRunning(false));
      }}
    >
      <Icon name={icon} size={15} />
    </button>
  );
}

/** One file of the listing; `row` places it in the row window. Drawn again only when it changed or moved. */
export const DocumentRow = memo(function DocumentRow({ doc, row }: { doc: StoredDocument; row: RowProps }) {
  const { path } = doc;
  return (
    <tr className="documents-row" data-document={doc.id} {...row}>
      <td className="documents-name">
        <Icon name={iconFor(doc.contentType)} size={16} />
        <span>{doc.name}</span>
      </td>
      <td>{doc.folderPath === '' ? '—' : doc.folderPath}</td>
      <td className="documents-size">{sizeText(doc.sizeBytes)}</td>
      <td>{dateText(doc.updatedAt)}</td>
      <td className="documents-row-end">
        {path === null ? (
          <span className="documents-status">{doc.status}</span>
        ) : (
          <span className="documents-actions">
            <RowAction label="Télécharger" icon="download" className="documents-download" run={() => openDownload(path)} />
            <RowAction
              label="Supprimer"
              icon="trash-2"
              className="documents-delete"
              run={async () => {
                await deleteDocument(path);
                bumpDocuments();
              }}
            />
          </span>
        )}
      </td>
    </tr>
  );
}, (a, b) => a.doc === b.doc && sameRowProps(a.row, b.row));
