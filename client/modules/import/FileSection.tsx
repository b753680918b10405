import { useState } from 'react';
import { api } from '../../core/api';
import { UploadProgress } from '../../core/views';
import { readReceipt, type FileReceipt } from './answers';
import { FileChooser } from './FileChooser';
import { receiptLine } from './lines';
import { useUpload } from './useUpload';

/** Several document files sent at once; the service accepts them as jobs and scans them later. */
export function FileSection() {
  const [files, setFiles] = useState<File[]>([]);
  const [upload, run] = useUpload<FileReceipt>();
  const busy = upload.state === 'busy';

  const send = async () => {
    if (files.length === 0) return;
    const form = new FormData();
    for (const file of files) form.append('files', file);
    const sent = await run(async (onProgress) => readReceipt(await api.upload('/api/v1/import', form, { onProgress })));
    if (!sent) return;
    setFiles([]);
  };

  return (
    <section className="import-section" aria-label="Import de fichiers">
      <h2 className="import-heading">Import de fichiers</h2>
      <p className="import-description">Documents (PDF, images…). Archives refusées. Scan antivirus asynchrone.</p>
      <div className="import-controls">
        <FileChooser label="Fichiers" multiple files={files} onChoose={setFiles} />
        <button type="button" className="import-button" disabled={busy} onClick={() => void send()}>
          {busy ? 'Envoi…' : 'Envoyer'}
        </button>
      </div>
      {upload.state === 'busy' && <UploadProgress fraction={upload.reached / 100} />}
      {upload.state === 'failed' && <p className="import-error">{upload.message}</p>}
      {upload.state === 'done' && <p className="import-receipt">{receiptLine(upload.value)}</p>}
    </section>
  );
}
