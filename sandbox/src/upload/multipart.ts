/** A refused multipart body; the message is shown to the user as it is. */
export class MultipartError extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

export interface PartHead { name: string; filename?: string; contentType?: string }

export interface PartSink {
  /** A part begins; its body follows through `data`, then `end`. */
  part(head: PartHead): void;
  data(chunk: Buffer): void;
  end(): void;
}

export interface MultipartLimits { headerBytes: number; parts: number; preambleBytes: number }

export const defaultMultipartLimits: MultipartLimits = { headerBytes: 8 * 1024, parts: 16, preambleBytes: 64 * 1024 };

const malformed = (why: string) => new MultipartError(400, `Formulaire multipart invalide : ${why}`);

/** The boundary of a `multipart/form-data` content type, or an error when there is none usable. */
export function boundaryOf(contentType: string | undefined): string {
  const [type, ...params] = (contentType ?? "").split(";");
  if (type.trim().toLowerCase() !== "multipart/form-data") throw new MultipartError(400, "Formulaire multipart attendu");
  for (const param of params) {
    const eq = param.indexOf("=");
    if (eq < 0 || param.slice(0, eq).trim().toLowerCase() !== "boundary") continue;
    let value = param.slice(eq + 1).trim();
    if (value.startsWith('"') && value.endsWith('"') && value.length >= 2) value = value.slice(1, -1);
    if (/^[0-9A-Za-z'()+_,\-./:=? ]{1,70}$/.test(value) && !value.endsWith(" ")) return value;
    throw malformed("délimiteur incorrect");
  }
  throw malformed("délimiteur manquant");
}

// Browsers write `"`, CR and LF inside a quoted name as %22, %0D and %0A, and nothing else:
// a backslash is a character of the name.
const unescapeQuoted = (text: string) => text.replace(/%22/g, '"').replace(/%0D/gi, "\r").replace(/%0A/gi, "\n");

/** The parameters of a Content-Disposition header: quoted or bare tokens; the first of each name wins. */
function dispositionParams(value: string): Map<string, string> {
  const params = new Map<string, string>();
  let i = value.indexOf(";");
  while (i >= 0 && i < value.length) {
    i++;
    while (value[i] === " " || value[i] === "\t") i++;
    const eq = value.indexOf("=", i);
    if (eq < 0) break;
    const key = value.slice(i, eq).trim().toLowerCase();
    let j = eq + 1;
    let text: string;
    if (value[j] === '"') {
      const close = value.indexOf('"', j + 1);
      if (close < 0) throw malformed("guillemet non fermé");
      text = unescapeQuoted(value.slice(j + 1, close));
      j = close + 1;
    } else {
      const end = value.indexOf(";", j);
      text = value.slice(j, end < 0 ? value.length : end).trim();
      j = end < 0 ? value.length : end;
    }
    if (!params.has(key)) params.set(key, text);
    i = value.indexOf(";", j);
  }
  return params;
}

/** RFC 5987 form `UTF-8''percent-encoded`; undefined when it is not that. */
function extendedValue(value: string | undefined): string | undefined {
  const m = value === undefined ? null : /^utf-8''(.*)$/i.exec(value);
  if (!m) return undefined;
  try {
    return decodeURIComponent(m[1]);
  } catch {
    throw malformed("nom de fichier mal encodé");
  }
}

export function parsePartHead(block: string): PartHead {
  let disposition: string | undefined, contentType: string | undefined;
  for (const line of block.split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon <= 0) throw malformed("en-tête de partie illisible");
    const name = line.slice(0, colon).trim().toLowerCase(), value = line.slice(colon + 1).trim();
    if (name === "content-disposition") disposition = value;
    else if (name === "content-type") contentType = value;
  }
  if (disposition === undefined || !/^form-data\s*(;|$)/i.test(disposition)) throw malformed("partie sans Content-Disposition form-data");
  const params = dispositionParams(disposition);
  const name = params.get("name");
  if (name === undefined) throw malformed("partie sans nom");
  const filename = extendedValue(params.get("filename*")) ?? params.get("filename");
  return { name, filename, contentType };
}

type State = "preamble" | "afterBoundary" | "lineEnd" | "head" | "body" | "done";

/**
 * Streaming reader of a multipart/form-data body. Memory is bounded by the limits (the
 * part bodies go to the sink as they come); each byte is searched a bounded number of
 * times, so the work is linear in the body's length. Throw MultipartError on a malformed
 * body; `finish` throws when the body ended before its closing delimiter.
 */
export class MultipartReader {
  private state: State = "preamble";
  private pending: Buffer = Buffer.alloc(0);
  private parts = 0;
  private preambleSeen = 0;
  private readonly first: Buffer;
  private readonly delimiter: Buffer;

  constructor(boundary: string, private readonly sink: PartSink, private readonly limits = defaultMultipartLimits) {
    this.first = Buffer.from(`--${boundary}`, "latin1");
    this.delimiter = Buffer.from(`\r\n--${boundary}`, "latin1");
  }

  write(chunk: Buffer): void {
    this.pending = this.pending.length === 0 ? chunk : Buffer.concat([this.pending, chunk]);
    while (this.step());
  }

  finish(): void {
    if (this.state !== "done") throw malformed("corps tronqué");
  }

  /** Advance as far as the pending bytes allow; false when more input is needed. */
  private step(): boolean {
    switch (this.state) {
      case "preamble": return this.preamble();
      case "afterBoundary": return this.afterBoundary();
      case "lineEnd": return this.lineEnd();
      case "head": return this.head();
      case "body": return this.body();
      case "done":
        this.pending = Buffer.alloc(0); // the epilogue is ignored
        return false;
    }
  }

  private preamble(): boolean {
    // The first delimiter may open the body directly, or follow a preamble and its CRLF.
    if (this.preambleSeen === 0 && this.pending.length >= this.first.length && this.pending.subarray(0, this.first.length).equals(this.first)) {
      return this.consume(this.first.length, "afterBoundary");
    }
    if (this.preambleSeen === 0 && this.pending.length < this.first.length && this.first.subarray(0, this.pending.length).equals(this.pending)) return false;
    const at = this.pending.indexOf(this.delimiter);
    if (at >= 0) return this.consume(at + this.delimiter.length, "afterBoundary");
    const keep = Math.min(this.pending.length, this.delimiter.length - 1);
    this.preambleSeen += this.pending.length - keep;
    if (this.preambleSeen > this.limits.preambleBytes) throw malformed("délimiteur introuvable");
    this.pending = this.pending.subarray(this.pending.length - keep);
    return false;
  }

  private afterBoundary(): boolean {
    if (this.pending.length < 2) return false;
    if (this.pending[0] === 0x2d && this.pending[1] === 0x2d) return this.consume(2, "done");
    return this.consume(0, "lineEnd");
  }

  /** The line end of a delimiter, after the blanks a relay may have padded it with. */
  private lineEnd(): boolean {
    let blanks = 0;
    while (blanks < this.pending.length && (this.pending[blanks] === 0x20 || this.pending[blanks] === 0x09)) blanks++;
    if (blanks > 0) return this.consume(blanks, "lineEnd");
    if (this.pending.length < 2) return false;
    if (this.pending[0] !== 0x0d || this.pending[1] !== 0x0a) throw malformed("délimiteur mal terminé");
    if (++this.parts > this.limits.parts) throw new MultipartError(400, "Formulaire multipart invalide : trop de parties");
    return this.consume(2, "head");
  }

  private head(): boolean {
    const end = this.pending.indexOf("\r\n\r\n");
    if (end < 0) {
      if (this.pending.length > this.limits.headerBytes) throw malformed("en-têtes de partie trop longs");
      return false;
    }
    if (end > this.limits.headerBytes) throw malformed("en-têtes de partie trop longs");
    this.sink.part(parsePartHead(this.pending.toString("utf8", 0, end)));
    return this.consume(end + 4, "body");
  }

  private body(): boolean {
    const at = this.pending.indexOf(this.delimiter);
    if (at >= 0) {
      if (at > 0) this.sink.data(this.pending.subarray(0, at));
      this.sink.end();
      return this.consume(at + this.delimiter.length, "afterBoundary");
    }
    // Keep what could be the start of a delimiter split across chunks.
    const keep = Math.min(this.pending.length, this.delimiter.length - 1);
    if (this.pending.length > keep) this.sink.data(this.pending.subarray(0, this.pending.length - keep));
    this.pending = this.pending.subarray(this.pending.length - keep);
    return false;
  }

  private consume(bytes: number, next: State): boolean {
    this.pending = this.pending.subarray(bytes);
    this.state = next;
    return true;
  }
}
