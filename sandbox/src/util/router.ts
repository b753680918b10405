import type { IncomingMessage, ServerResponse } from "node:http";

export interface Context {
  req: IncomingMessage;
  res: ServerResponse;
  url: URL;
  params: Record<string, string>;
}

export type Handler<C extends Context = Context> = (ctx: C) => unknown;

export interface Route<C extends Context = Context> {
  method: string;
  path: string; // segments starting with ":" are parameters
  handler: Handler<C>;
}

type Match<C extends Context, R extends Route<C>> = { route: R; params: Record<string, string> } | { methodNotAllowed: true } | null;

/** Matches exact segment patterns; parameters never span a "/". */
export class Router<C extends Context = Context, R extends Route<C> = Route<C>> {
  private routes: R[] = [];

  add(...routes: R[]): this {
    this.routes.push(...routes);
    return this;
  }

  match(method: string, pathname: string): Match<C, R> {
    const parts = pathname.split("/");
    let pathMatched = false;
    for (const route of this.routes) {
      const params = matchPath(route.path.split("/"), parts);
      if (!params) continue;
      if (route.method === method) return { route, params };
      pathMatched = true;
    }
    return pathMatched ? { methodNotAllowed: true } : null;
  }
}

function matchPath(pattern: string[], parts: string[]): Record<string, string> | null {
  if (pattern.length !== parts.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < pattern.length; i++) {
    if (pattern[i].startsWith(":")) {
      let value: string;
      try {
        value = decodeURIComponent(parts[i]);
      } catch {
        return null;
      }
      if (value === "") return null;
      params[pattern[i].slice(1)] = value;
    } else if (pattern[i] !== parts[i]) return null;
  }
  return params;
}
