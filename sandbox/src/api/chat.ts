import type { IncomingMessage, ServerResponse } from "node:http";
import type { Env } from "../env.js";
import { applyCors } from "../net/cors.js";
import { maxBodyBytes } from "../util/http.js";
import { answerQuestion } from "./chat-answer.js";
import { badRequest, type ApiRoute } from "./context.js";
import { jsonObject } from "./validate.js";

export const chatPath = "/api/v1/chat/stream";

// The whole conversation comes with every question.
const maxChatBody = 4 * maxBodyBytes;
/** Pause between two pieces of an answer, so that it arrives over time like a model's. */
const pieceDelayMs = 15;

interface Message { role: "user" | "assistant"; content: string }

function messagesOf(body: Record<string, unknown>): Message[] {
  const messages = body.messages;
  if (!Array.isArray(messages) || messages.length === 0) {
    throw badRequest("Champ « messages » manquant ou invalide : une liste de messages est attendue");
  }
  for (const m of messages) {
    const ok = typeof m === "object" && m !== null && (m.role === "user" || m.role === "assistant") && typeof m.content === "string";
    if (!ok) throw badRequest("Message invalide : « role » (user ou assistant) et « content » (texte) sont attendus");
  }
  if (messages.at(-1).role !== "user") throw badRequest("Le dernier message doit être une question de l’utilisateur");
  return messages as Message[];
}

/** Words with the spaces and line breaks that follow them: the pieces an answer is sent in. */
export const pieces = (text: string): string[] => text.match(/\S+\s*|\s+/g) ?? [];

function stream(res: ServerResponse, text: string): void {
  res.writeHead(200, { "Content-Type": "text/event-stream; charset=utf-8", "Cache-Control": "no-store" });
  const queue = pieces(text);
  let next = 0;
  const timer = setInterval(() => {
    if (next < queue.length) {
      res.write(`data: ${JSON.stringify({ content: queue[next++] })}\n\n`);
      return;
    }
    clearInterval(timer);
    res.end("data: [DONE]\n\n");
  }, pieceDelayMs);
  res.once("close", () => clearInterval(timer));
}

/** CORS of the chat endpoint, for the app's page origin only; answers whether it was a preflight. */
export function chatCors(env: Env, req: IncomingMessage, res: ServerResponse): boolean {
  const path = new URL(req.url ?? "/", "http://x").pathname;
  return path === chatPath && applyCors(req, res, env.origins);
}

export const chatRoutes = (): ApiRoute[] => [
  {
    method: "POST", path: chatPath,
    handler: async ({ req, res, env, user }) => {
      const messages = messagesOf(await jsonObject(req, maxChatBody));
      stream(res, answerQuestion(env.db, user.tenantId, messages[messages.length - 1].content));
    },
  },
];
