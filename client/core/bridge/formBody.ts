/**
 * A multipart form as bytes, encoded in the page. WebKit cannot read a request body made
 * from a form that holds files ("Unable to read form data file"), while each file alone
 * reads fine; so the form is encoded here, as browsers encode it on submission.
 */

const encoder = new TextEncoder();

// Browsers escape these in part names and file names rather than quote them.
const escapeName = (name: string): string => name.replace(/"/g, '%22').replace(/\r/g, '%0D').replace(/\n/g, '%0A');

function randomBoundary(): string {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return `----TavrinFormBoundary${[...bytes].map((byte) => alphabet[byte % alphabet.length]).join('')}`;
}

/** The form's bytes and the content type that names their boundary. Throw when a file cannot be read. */
export async function encodeForm(form: FormData): Promise<{ body: Uint8Array<ArrayBuffer>; contentType: string }> {
  const boundary = randomBoundary();
  const pieces: Uint8Array[] = [];
  for (const [name, value] of form.entries()) {
    const file = typeof value === 'string' ? null : value;
    const head =
      `--${boundary}\r\nContent-Disposition: form-data; name="${escapeName(name)}"` +
      (file ? `; filename="${escapeName(file.name)}"\r\nContent-Type: ${file.type || 'application/octet-stream'}` : '') +
      '\r\n\r\n';
    pieces.push(encoder.encode(head));
    pieces.push(file ? new Uint8Array(await file.arrayBuffer()) : encoder.encode(value as string));
    pieces.push(encoder.encode('\r\n'));
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const body = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    body.set(piece, at);
    at += piece.length;
  }
  return { body, contentType: `multipart/form-data; boundary=${boundary}` };
}
