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

/**
 * Encode a form as multipart/form-data, reading each file's bytes. WebKit cannot read back
 * a form holding files as the body of a Request ("Unable to read form data blob"), so the
 * bridge encodes forms itself. Text values keep their line breaks as CRLF.
 */
export async function encodeForm(form: FormData): Promise<FormBody> {
  const boundary = randomBoundary();
  const pieces: Uint8Array[] = [];
  for (const [name, value] of form.entries()) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${quoted(name)}"`;
    if (typeof value === 'string') {
      pieces.push(encoder.encode(`${head}\r\n\r\n`), encoder.encode(value.replace(/\r\n|\r|\n/g, '\r\n')), encoder.encode('\r\n'));
    } else {
      head += `; filename="${quoted(value.name)}"\r\nContent-Type: ${value.type || 'application/octet-stream'}\r\n\r\n`;
      pieces.push(encoder.encode(head), new Uint8Array(await value.arrayBuffer()), encoder.encode('\r\n'));
    }
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return { contentType: `multipart/form-data; boundary=${boundary}`, bytes };
}
