import type { IncomingMessage } from "node:http";
import { BodyError, BodyTooLarge, isObject, maxBodyBytes, readJson } from "../util/http.js";
import { ApiFailure, badRequest } from "./context.js";

/** The request's JSON object body; anything else is a 400 with a French message. */
export async function jsonObject(req: IncomingMessage, limit = maxBodyBytes): Promise<Record<string, unknown>> {
  let body: unknown;
  try {
    body = await readJson(req, limit);
  } catch (e) {
    if (e instanceof BodyTooLarge) throw new ApiFailure(413, "Corps de requête trop volumineux");
    if (e instanceof BodyError) throw badRequest("Corps de requête invalide : JSON mal formé");
    throw e;
  }
  if (!isObject(body)) throw badRequest("Corps de requête invalide : un objet JSON est attendu");
  return body;
}

export function requiredText(body: Record<string, unknown>, field: string): string {
  const value = body[field];
  if (typeof value !== "string") throw badRequest(`Champ « ${field} » manquant ou invalide`);
  return value;
}

export function requiredQuery(url: URL, name: string): string {
  const value = url.searchParams.get(name);
  if (value === null || value === "") throw badRequest(`Paramètre « ${name} » manquant`);
  return value;
}
