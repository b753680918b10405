import type { IncomingMessage } from "node:http";
import { readForm, type FormLimits, type FormPart } from "../upload/form.js";
import { MultipartError } from "../upload/multipart.js";
import { ApiFailure } from "./context.js";

/** The parts of the request's multipart form; a refused form answers with its status and French message. */
export async function formParts(req: IncomingMessage, limits: FormLimits): Promise<FormPart[]> {
  try {
    return await readForm(req, limits);
  } catch (e) {
    throw e instanceof MultipartError ? new ApiFailure(e.status, e.message) : e;
  }
}
