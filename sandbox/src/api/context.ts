import type { ServerResponse } from "node:http";
import type { Env } from "../env.js";
import type { Context, Route } from "../util/router.js";
import { sendJson } from "../util/http.js";

export interface ApiUser { id: string; email: string; tenantId: string; roles: string[] }

export interface ApiContext extends Context {
  env: Env;
  user: ApiUser; // set for every route that is not public
}

/** A module's endpoints; `public` routes skip the bearer check (signed download links). */
export type ApiRoute = Route<ApiContext> & { public?: boolean };

/** Refusal with the `message` member the client shows. */
export class ApiFailure extends Error {
  constructor(readonly status: number, message: string) {
    super(message);
  }
}

export const badRequest = (message: string) => new ApiFailure(400, message);
export const notFound = (message: string) => new ApiFailure(404, message);

export const sendMessage = (res: ServerResponse, status: number, message: string): void => sendJson(res, status, { message });
