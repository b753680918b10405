import { useState } from 'react';
import { api } from '../../core/api';
import { UploadProgress } from '../../core/views';
import { readReport, type ImportReport } from './answers';
import { FileChooser } from './FileChooser';
import { csvToSend } from './csvText';
import { CONVERTED_NOTE, errorLines, summaryTail } from './lines';
import { useUpload } from './useUpload';

/** The kinds of CSV the service reads, as sent in `kind`; the first is chosen at first. */
export const CSV_KINDS = [
  { value: 'contacts', label: 'Contacts' },
  { value: 'leases', label: 'Baux' },
] as const;

function Report({ report }: { report: ImportReport }) {
  const lines = errorLines(report.errors);
  return (
    <div className="import-result">
      <p className="import-summary">
        <strong className="import-count">{report.inserted}</strong>
        {summaryTail(report)}
      </p>
      {lines.length > 0 && (
        <ul className="import-errors">
          {lines.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

/** One CSV file of contacts or leases, sent with its kind; the service answers what it added, ignored and rejected. */
export function CsvSection() {
  const [kind, setKind] = useState<string>(CSV_KINDS[0].value);
  const [file, setFile] = useState<File | undefined>();
  const [upload, run] = useUpload<ImportReport>();
  const busy = upload.state === 'busy';

  // Whether the file of the last import was converted to UTF-8 before it went.
  const [converted, setConverted] = useState(false);

  const send = () => {
    if (!file) return;
    setConverted(false);
    void run(async (onProgress) => {
      const chosen = await csvToSend(file);
      setConverted(chosen.converted);
      const form = new FormData();
      form.append('file', chosen.file);
      form.append('kind', kind);
      return readReport(await api.upload('/api/v1/import/csv', form, { onProgress }));
    });
  };

  return (
    <section className="import-section" aria-label="Import CSV">
      <h2 className="import-heading">Import CSV</h2>
      <p className="import-description">Contacts ou baux. Le fichier est scanné avant traitement.</p>
      <div className="import-controls">
        <select aria-label="Type de données" className="import-select" value={kind} onChange={(event) => setKind(event.target.value)}>
          {CSV_KINDS.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
        <FileChooser label="Fichier CSV" accept=".csv,text/csv" files={file ? [file] : []} onChoose={(chosen) => setFile(chosen[0])} />
        <button type="button" className="import-button" disabled={busy} onClick={send}>
          {busy ? 'Import…' : 'Importer'}
        </button>
      </div>
      {converted && <p className="import-note">{CONVERTED_NOTE}</p>}
      {upload.state === 'busy' && <UploadProgress fraction={upload.reached / 100} />}
      {upload.state === 'failed' && <p className="import-error">{upload.message}</p>}
      {upload.state === 'done' && <Report report={upload.value} />}
    </section>
  );
}
