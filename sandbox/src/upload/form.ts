import type { IncomingMessage } from "node:http";
import { boundaryOf, MultipartError, MultipartReader, type PartHead } from "./multipart.js";

export interface UploadedFile { name: string; contentType?: string; content: Buffer }
export interface UploadForm { file?: UploadedFile; fields: Map<string, string> }

export const maxFileBytes = 50 * 1024 * 1024;
const maxFieldBytes = 4096;
// The form around the file: part headers, delimiters and the small text fields.
const formSlack = 64 * 1024;

const tooLarge = () => new MultipartError(413, "Fichier trop volumineux : 50 Mo au plus");

/**
 * Reads a multipart upload with one file part named `file` and small text fields, as it
 * streams in. Throw MultipartError: 413 past 50 MB, 400 for anything malformed or truncated.
 */
export async function readUploadForm(req: IncomingMessage): Promise<UploadForm> {
  const boundary = boundaryOf(req.headers["content-type"]);
  const declared = Number(req.headers["content-length"]);
  if (Number.isFinite(declared) && declared > maxFileBytes + formSlack) throw tooLarge();
  const form: UploadForm = { fields: new Map() };
  let current: { head: PartHead; chunks: Buffer[]; size: number } | undefined;
  const reader = new MultipartReader(boundary, {
    part(head) {
      if (head.filename === undefined && head.name === "file") throw new MultipartError(400, "La partie « file » doit être un fichier");
      if (head.name === "file" && form.file) throw new MultipartError(400, "Un seul fichier par envoi");
      current = { head, chunks: [], size: 0 };
    },
    data(chunk) {
      if (!current) return;
      current.size += chunk.length;
      const limit = current.head.name === "file" ? maxFileBytes : maxFieldBytes;
      if (current.size > limit) throw current.head.name === "file" ? tooLarge() : new MultipartError(400, `Champ « ${current.head.name} » trop long`);
      current.chunks.push(chunk);
    },
    end() {
      if (!current) return;
      const content = Buffer.concat(current.chunks, current.size);
      const { head } = current;
      if (head.name === "file") form.file = { name: head.filename ?? "", contentType: head.contentType, content };
      else if (head.filename === undefined && !form.fields.has(head.name)) form.fields.set(head.name, content.toString("utf8"));
      current = undefined;
    },
  });
  let received = 0;
  // Leaving the loop early must not destroy the request: the refusal still has to be answered.
  for await (const chunk of req.iterator({ destroyOnReturn: false })) {
    received += (chunk as Buffer).length;
    if (received > maxFileBytes + formSlack) throw tooLarge();
    reader.write(chunk as Buffer);
  }
  reader.finish();
  return form;
}
