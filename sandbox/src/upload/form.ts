import type { IncomingMessage } from "node:http";
import { boundaryOf, MultipartError, MultipartReader, type PartHead } from "./multipart.js";

/** One part of a form: a file when it has a file name (possibly empty), else a text field. */
export interface FormPart { name: string; filename?: string; contentType?: string; content: Buffer }

export interface FormLimits {
  /** The whole body; past it the form is refused with a 413 and `tooLarge`. */
  bodyBytes: number;
  /** Each file's content; past it, the same refusal. */
  fileBytes: number;
  tooLarge: string;
  /** Each text field's value (400 past it). */
  fieldBytes: number;
  parts: number;
}

export const maxFileBytes = 50 * 1024 * 1024;

const headerBytes = 8 * 1024;
const preambleBytes = 64 * 1024;

/** Hands the parts over as the reader finds them, each within its bound. */
function collector(limits: FormLimits, parts: FormPart[]) {
  let current: { head: PartHead; chunks: Buffer[]; size: number } | undefined;
  return {
    part(head: PartHead) {
      current = { head, chunks: [], size: 0 };
    },
    data(chunk: Buffer) {
      if (!current) return;
      current.size += chunk.length;
      const { name, filename } = current.head;
      if (filename !== undefined && current.size > limits.fileBytes) throw new MultipartError(413, limits.tooLarge);
      if (filename === undefined && current.size > limits.fieldBytes) throw new MultipartError(400, `Champ « ${name} » trop long`);
      current.chunks.push(chunk);
    },
    end() {
      if (!current) return;
      parts.push({ ...current.head, content: Buffer.concat(current.chunks, current.size) });
      current = undefined;
    },
  };
}

/**
 * A client still sending when refused would see a broken connection instead of the answer:
 * the rest of the body is read and dropped before answering, up to a bound past which the
 * connection is cut.
 */
function discardRest(req: IncomingMessage, bound: number): Promise<void> {
  if (req.complete) return Promise.resolve();
  return new Promise((resolve) => {
    let left = bound;
    req.on("data", (chunk: Buffer) => {
      left -= chunk.length;
      if (left < 0) req.destroy();
    });
    req.once("end", resolve);
    req.once("close", resolve);
    req.resume();
  });
}

async function readParts(req: IncomingMessage, limits: FormLimits): Promise<FormPart[]> {
  const boundary = boundaryOf(req.headers["content-type"]);
  const declared = Number(req.headers["content-length"]);
  if (Number.isFinite(declared) && declared > limits.bodyBytes) throw new MultipartError(413, limits.tooLarge);
  const parts: FormPart[] = [];
  const reader = new MultipartReader(boundary, collector(limits, parts), { headerBytes, parts: limits.parts, preambleBytes });
  let received = 0;
  // Leaving the loop early must not destroy the request: the refusal still has to be answered.
  for await (const chunk of req.iterator({ destroyOnReturn: false })) {
    received += (chunk as Buffer).length;
    if (received > limits.bodyBytes) throw new MultipartError(413, limits.tooLarge);
    reader.write(chunk as Buffer);
  }
  reader.finish();
  return parts;
}

/**
 * The parts of a multipart/form-data request, in order, read as the body streams in.
 * Throw MultipartError (413 past the size limits, 400 for anything malformed or truncated)
 * once the rest of the body has been dropped.
 */
export async function readForm(req: IncomingMessage, limits: FormLimits): Promise<FormPart[]> {
  try {
    return await readParts(req, limits);
  } catch (e) {
    if (e instanceof MultipartError) await discardRest(req, 2 * limits.bodyBytes);
    throw e;
  }
}
