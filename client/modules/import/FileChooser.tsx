import { useEffect, useId, useRef } from 'react';

interface FileChooserProps {
  /** Accessible name of the file input itself. */
  label: string;
  multiple?: boolean;
  accept?: string;
  /** The files chosen now, named beside the button; none empties the input too. */
  files: readonly File[];
  onChoose: (files: File[]) => void;
}

/**
 * A file chooser whose visible texts are French, where WebKit's own input shows "Choose
 * File" and "No file chosen". The native input stays in the page, hidden; the button opens it.
 */
export function FileChooser({ label, multiple = false, accept, files, onChoose }: FileChooserProps) {
  const input = useRef<HTMLInputElement>(null);
  const namesId = useId();
  const names = files.map((file) => file.name).join(', ');
  const none = files.length === 0;

  useEffect(() => {
    if (none && input.current) input.current.value = '';
  }, [none]);

  return (
    <span className="import-chooser">
      <input
        ref={input}
        aria-label={label}
        type="file"
        hidden
        multiple={multiple}
        accept={accept}
        onChange={(event) => onChoose([...(event.currentTarget.files ?? [])])}
      />
      <button type="button" className="import-chooser-button" aria-describedby={namesId} onClick={() => input.current?.click()}>
        {multiple ? 'Choisir des fichiers' : 'Choisir un fichier'}
      </button>
      <span id={namesId} className="import-chooser-names" title={names || undefined}>
        {none ? 'Aucun fichier choisi' : names}
      </span>
    </span>
  );
}
