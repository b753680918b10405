import { memo, useState } from 'react';
import { fileNameParts } from '../../core/text';
import { CutText, failureText, Icon, sameRowProps, type RowProps } from '../../core/views';
import { openDownload } from './actions';
import type { StoredDocument } from './document';
import { dateText, iconFor, sizeText } from './format';
import { removeDocument } from './removals';
import { statusText } from './scan';

interface DownloadProps {
  path: string;
  /** Told the refusal's text when the download did not start, null when it starts again. */
  onRefused: (text: string | null) => void;
}

/** The download button: disabled while its own call runs; a refusal is told to the row. */
function Download({ path, onRefused }: DownloadProps) {
  const [running, setRunning] = useState(false);
  return (
    <button
      type="button"
      className="documents-action documents-download"
      title="Télécharger"
      aria-label="Télécharger"
      disabled={running}
      onClick={() => {
        setRunning(true);
        onRefused(null);
        openDownload(path)
          .catch((failure: unknown) => onRefused(failureText(failure)))
          .finally(() => setRunning(false));
      }}
    >
      <Icon name="download" size={15} />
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
        <CutText className="documents-name-text" parts={fileNameParts(doc.name)} />
      </td>
      <td title={doc.folderPath || undefined}>{doc.folderPath === '' ? '—' : doc.folderPath}</td>
      <td className="documents-size">{sizeText(doc.sizeBytes)}</td>
      <td>{dateText(doc.updatedAt)}</td>
      <td className="documents-row-end">
        {path === null ? (
          <span className="documents-status" title={doc.status}>
            {statusText(doc.status)}
          </span>
        ) : (
          <span className="documents-actions">
            <Download path={path} onRefused={setRefused} />
            <button
              type="button"
              className="documents-action documents-delete"
              title="Supprimer"
              aria-label="Supprimer"
              onClick={() => removeDocument({ ...doc, path })}
            >
              <Icon name="trash-2" size={15} />
            </button>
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
