const encoder = new TextEncoder();

// Names and file names go inside quotes in a part's header: escaped as browsers do.
const quoted = (text: string) => text.replace(/"/g, '%22').replace(/\r/g, '%0D').replace(/\n/g, '%0A');

function randomBoundary(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return `----TavrinForm${[...bytes].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
}

/** A multipart/form-data body and the content type that names its boundary. */
export interface FormBody {
  contentType: string;
  bytes: Uint8Array;
}

/** Told how many of the body's bytes are in place, of how many. */
export type ReadProgress = (done: number, total: number) => void;

type Piece = Uint8Array | Blob;

// Files are read in pieces, a few at once: WebKit hands a blob over faster that way than
// through one read or its stream (20 MiB: about 120 ms against 200-370 ms).
const PIECE_BYTES = 4 * 1024 * 1024;
const PIECES_AT_ONCE = 4;

/** Copies a file's bytes into `into` at `at`, telling how many are in place so far. */
async function readInto(file: Blob, into: Uint8Array, at: number, told: (copied: number) => void): Promise<void> {
  const pieces = Math.ceil(file.size / PIECE_BYTES);
  let next = 0;
  let copied = 0;
  const reader = async () => {
    while (next < pieces) {
      const start = next++ * PIECE_BYTES;
      const bytes = new Uint8Array(await file.slice(start, start + PIECE_BYTES).arrayBuffer());
      // A file changed since it was chosen must not leave a hole or write past its place.
      if (bytes.length !== Math.min(PIECE_BYTES, file.size - start)) throw new Error('the file changed while it was read');
      into.set(bytes, at + start);
      copied += bytes.length;
      told(copied);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PIECES_AT_ONCE, pieces) }, reader));
}

/**
 * Encode a form as multipart/form-data, reading each file's bytes straight into its place
 * in the one body. WebKit cannot read back a form holding files as the body of a Request ("Unable to
 * read form data blob"), so the bridge encodes forms itself. Text values keep their line
 * breaks as CRLF.
 */
export async function encodeForm(form: FormData, onRead?: ReadProgress): Promise<FormBody> {
  const boundary = randomBoundary();
  const pieces: Piece[] = [];
  for (const [name, value] of form.entries()) {
    const head = `--${boundary}\r\nContent-Disposition: form-data; name="${quoted(name)}"`;
    if (typeof value === 'string') {
      pieces.push(encoder.encode(`${head}\r\n\r\n${value.replace(/\r\n|\r|\n/g, '\r\n')}\r\n`));
    } else {
      const type = value.type || 'application/octet-stream';
      pieces.push(encoder.encode(`${head}; filename="${quoted(value.name)}"\r\nContent-Type: ${type}\r\n\r\n`), value, encoder.encode('\r\n'));
    }
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));

  const total = pieces.reduce((size, piece) => size + (piece instanceof Blob ? piece.size : piece.length), 0);
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const piece of pieces) {
    if (piece instanceof Blob) {
      const start = at;
      await readInto(piece, bytes, at, (copied) => onRead?.(start + copied, total));
      at += piece.size;
    } else {
      bytes.set(piece, at);
      at += piece.length;
    }
  }
  onRead?.(total, total);
  return { contentType: `multipart/form-data; boundary=${boundary}`, bytes };
}
