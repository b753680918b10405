import type { IncomingMessage } from "node:http";

/**
 * multipart/form-data bodies as browsers send them: read whole within a size cap, then
 * cut at the boundary lines. Each part's headers are bounded; the search for the next
 * boundary never goes back over bytes already passed.
 */

export interface FormPart {
  name: string;
  /** Present for a file field (possibly empty when the browser sent no name). */
  filename?: string;
  contentType: string;
  data: Buffer;
}

/** Upload size cap: the whole request body, in bytes (50 Mo). */
export const maxUploadBytes = 50 * 1024 * 1024;
export const maxParts = 1000;
const maxPartHeaderBytes = 8 * 1024;

export class MultipartError extends Error {
  constructor(readonly status: 400 | 413, message: string) {
    super(message);
  }
}

const tooLarge = () => new MultipartError(413, "Envoi trop volumineux : 50 Mo au maximum");
const malformed = (why: string) => new MultipartError(400, `Formulaire illisible : ${why}`);

/** The boundary named by a `multipart/form-data` content type, or undefined. */
export function boundaryOf(contentType: string | undefined): string | undefined {
  if (!contentType || !/^\s*multipart\/form-data\s*(;|$)/i.test(contentType)) return undefined;
  const m = /;\s*boundary=(?:"([^"]{1,70})"|([^\s;"]{1,70}))/i.exec(contentType);
  return m?.[1] ?? m?.[2];
}

/**
 * Reads the request's body within `limit` bytes. A body over the cap (declared or found
 * while reading) is refused, but only once it has been received and dropped, so that
 * the sender, still writing, gets the refusal rather than a broken connection.
 */
export async function readUpload(req: IncomingMessage, limit = maxUploadBytes): Promise<Buffer> {
  const declared = Number(req.headers["content-length"]);
  let over = Number.isFinite(declared) && declared > limit;
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    over ||= size > limit;
    if (over) chunks.length = 0;
    else chunks.push(chunk as Buffer);
  }
  if (over) throw tooLarge();
  return Buffer.concat(chunks);
}

// A header parameter: name="quoted" (browsers escape `"` as %22 and line ends as %0A/%0D) or name=token.
function parameter(header: string, name: string): string | undefined {
  const m = new RegExp(`;\\s*${name}=(?:"([^"]*)"|([^\\s;]*))`, "i").exec(header);
  if (!m) return undefined;
  return (m[1] ?? m[2]).replace(/%22/g, '"').replace(/%0A/gi, "\n").replace(/%0D/gi, "\r");
}

function partHeaders(raw: string): Omit<FormPart, "data"> {
  let disposition: string | undefined, contentType = "application/octet-stream";
  for (const line of raw.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon < 0) throw malformed("en-tête de partie invalide");
    const key = line.slice(0, colon).trim().toLowerCase(), value = line.slice(colon + 1).trim();
    if (key === "content-disposition") disposition = value;
    else if (key === "content-type" && value !== "") contentType = value;
  }
  if (!disposition || !/^form-data\s*(;|$)/i.test(disposition)) throw malformed("partie sans Content-Disposition form-data");
  const name = parameter(disposition, "name");
  if (name === undefined) throw malformed("partie sans nom");
  const filename = parameter(disposition, "filename");
  return filename === undefined ? { name, contentType } : { name, filename, contentType };
}

/** The parts of a multipart body cut at `boundary`, in order. Throws MultipartError for a body that is not such a form. */
export function parseMultipart(body: Buffer, boundary: string): FormPart[] {
  const delimiter = Buffer.from(`\r\n--${boundary}`, "latin1");
  // The first boundary line may open the body without a line end before it.
  let at = body.subarray(0, delimiter.length - 2).equals(delimiter.subarray(2)) ? delimiter.length - 2 : body.indexOf(delimiter);
  if (at < 0) throw malformed("délimiteur absent");
  if (at !== delimiter.length - 2) at += delimiter.length;
  const parts: FormPart[] = [];
  for (;;) {
    // After a delimiter: "--" closes the form, else the line ends and a part begins.
    if (body[at] === 0x2d && body[at + 1] === 0x2d) return parts;
    while (body[at] === 0x20 || body[at] === 0x09) at++;
    if (body[at] !== 0x0d || body[at + 1] !== 0x0a) throw malformed("délimiteur mal terminé");
    at += 2;
    const headerEnd = body.indexOf("\r\n\r\n", at, "latin1");
    if (headerEnd < 0 || headerEnd - at > maxPartHeaderBytes) throw malformed("en-têtes de partie absents ou trop longs");
    const headers = partHeaders(body.subarray(at, headerEnd).toString("utf8"));
    const start = headerEnd + 4;
    const end = body.indexOf(delimiter, start);
    if (end < 0) throw malformed("formulaire tronqué");
    if (parts.length === maxParts) throw malformed(`plus de ${maxParts} parties`);
    parts.push({ ...headers, data: body.subarray(start, end) });
    at = end + delimiter.length;
  }
}
