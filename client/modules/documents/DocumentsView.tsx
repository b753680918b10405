import { Fragment, useMemo, useRef, useState } from 'react';
import { EmptyView, ErrorView, Icon, PageFrame, reachedPercent, roleRefusal, UndoToast, UploadProgress, useRowWindow, useUndo } from '../../core/views';
import { uploadFiles } from './actions';
import type { StoredDocument } from './document';
import { DocumentRow } from './DocumentRow';
import { documentRemovals } from './removals';
import { bumpDocuments, currentDocumentsState, useDocumentsState } from './state';
import { useListing } from './useListing';

/** The upload button; `refused` is the reason the user's role is refused the documents, which disables it. */
function Toolbar({ refused }: { refused: string | null }) {
  const picker = useRef<HTMLInputElement>(null);
  const [sending, setSending] = useState(false);
  // Whole percents only: the bar is drawn again when one more is reached, not at every piece.
  const [reached, setReached] = useState(0);
  const [failure, setFailure] = useState<string | null>(null);

  const send = async (input: HTMLInputElement) => {
    const files = [...(input.files ?? [])];
    if (files.length === 0) return;
    setSending(true);
    setReached(0);
    setFailure(null);
    try {
      const refused = await uploadFiles(files, currentDocumentsState().folder, (fraction) => setReached(reachedPercent(fraction)));
      if (refused === null) bumpDocuments();
      else setFailure(refused);
    } finally {
      setSending(false);
      // The same files can then be chosen again.
      input.value = '';
    }
  };

  return (
    <div className="documents-toolbar">
      <button
        type="button"
        className="documents-upload"
        disabled={sending || refused !== null}
        title={refused ?? undefined}
        onClick={() => picker.current?.click()}
      >
        <Icon name="upload" size={15} />
        {sending ? 'Envoi…' : 'Importer'}
      </button>
      <input ref={picker} type="file" multiple hidden className="documents-picker" onChange={(e) => void send(e.currentTarget)} />
      {sending && <UploadProgress fraction={reached / 100} />}
      {failure !== null && (
        <span className="documents-upload-error" role="alert">
          {failure}
        </span>
      )}
    </div>
  );
}

/** Height of a row, in CSS pixels; `.documents-table td` makes rows this high. */
export const DOCUMENT_ROW_HEIGHT = 36;

/** The listing; only the rows in sight are drawn, so a folder of thousands of files opens at once. */
function Table({ documents }: { documents: StoredDocument[] }) {
  const { parts, below, box, list, row } = useRowWindow(documents.length, DOCUMENT_ROW_HEIGHT);
  return (
    <div className="documents-scroll" {...box}>
      <table className="documents-table">
        <colgroup>
          <col />
          <col className="documents-col-folder" />
          <col className="documents-col-size" />
          <col className="documents-col-date" />
          <col className="documents-col-actions" />
        </colgroup>
        <thead>
          <tr>
            <th>Nom</th>
            <th>Dossier</th>
            <th className="documents-size">Taille</th>
            <th>Modifié</th>
            <th aria-label="Actions" />
          </tr>
        </thead>
        <tbody ref={list}>
          {parts.map(({ index, gap }) => {
            const doc = documents[index] as StoredDocument;
            return (
              <Fragment key={doc.id}>
                {gap > 0 && <tr className="documents-gap" aria-hidden style={{ height: gap }} />}
                <DocumentRow doc={doc} row={row(index)} />
              </Fragment>
            );
          })}
          {below > 0 && <tr className="documents-gap" aria-hidden style={{ height: below }} />}
        </tbody>
      </table>
    </div>
  );
}

/** The organisation's stored files, in the folder chosen in the side panel. */
export function DocumentsView() {
  const { folder, version } = useDocumentsState();
  const listing = useListing(folder, version);
  const undo = useUndo(documentRemovals);
  const documents = listing.state === 'ready' ? listing.documents : null;
  const shown = useMemo(() => documents && documents.filter((doc) => !undo.hidden.has(doc.id)), [documents, undo.hidden]);
  return (
    <PageFrame title="Documents" subtitle="Fichiers archivés du tenant." onRefresh={bumpDocuments}>
      <div className="documents-body">
      <Toolbar refused={listing.state === 'failed' ? roleRefusal(listing.error) : null} />
      {listing.state === 'failed' && <ErrorView error={listing.error} onRetry={bumpDocuments} />}
      {listing.state === 'loading' && <p className="documents-loading">Chargement…</p>}
      {shown !== null &&
        (shown.length === 0 ? (
          <EmptyView text="Aucun document" hint="Importez un fichier pour commencer." />
        ) : (
          <Table documents={shown} />
        ))}
      </div>
      <UndoToast undo={undo} />
    </PageFrame>
  );
}
