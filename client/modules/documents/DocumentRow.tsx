import { memo, useState } from 'react';
import { LinkRefused } from '../../core/links';
import { Icon, sameRowProps, type RowProps } from '../../core/views';
import { deleteDocument, openDownload } from './actions';
import type { StoredDocument } from './document';
import { dateText, iconFor, sizeText } from './format';
import { statusText } from './scan';
import { bumpDocuments } from './state';

interface RowActionProps {
  label: string;
  icon: string;
  className: string;
  run: () => Promise<void>;
  /** Told the refusal's text when the service's link is not opened, null when the action starts. */
  onRefused?: (text: string | null) => void;
}

/**
 * A row action's button: disabled while its own call runs. A refused download link is
 * reported; any other failure is not.
 */
function RowAction({ label, icon, className, run, onRefused }: RowActionProps) {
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
        onRefused?.(null);
        run()
          .catch((failure: unknown) => {
            if (failure instanceof LinkRefused) onRefused?.(failure.message);
          })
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
  const [refused, setRefused] = useState<string | null>(null);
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
          <span className="documents-status" title={doc.status}>
            {statusText(doc.status)}
          </span>
        ) : (
          <span className="documents-actions">
            <RowAction label="Télécharger" icon="download" className="documents-download" run={() => openDownload(path)} onRefused={setRefused} />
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
        {refused !== null && (
          <span className="documents-refused" role="alert">
            {refused}
          </span>
        )}
      </td>
    </tr>
  );
}, (a, b) => a.doc === b.doc && sameRowProps(a.row, b.row));
