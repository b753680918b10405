import type { IncomingMessage } from "node:http";
import { BodyError, isObject, readJson } from "../util/http.js";
import { badRequest } from "./context.js";

/** The request's JSON object body; anything else is a 400 with a French message. */
export async function jsonObject(req: IncomingMessage): Promise<Record<string, unknown>> {
  let body: unknown;
  try {
    body = await readJson(req);
  } catch (e) {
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
