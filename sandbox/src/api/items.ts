import type { Db } from "../db/open.js";
import { getRow, putRow, type Row } from "../store/rows.js";
import { recordEvent } from "../store/events.js";
import { sendJson } from "../util/http.js";
import { uuid } from "../util/ids.js";
import { parseInstant } from "../util/time.js";
import { badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { jsonObject, requiredText } from "./validate.js";
import { once } from "./idempotency.js";

/** The statuses a user may ask for; the others are reached by the service's own processing. */
const requestable = ["IN_PROGRESS", "DONE", "ARCHIVED"];

type Item = Row & { id: string; tenant_id: string };

/** Another organisation's item answers exactly like a missing one. */
function loadItem(db: Db, user: ApiUser, id: string): Item {
  const item = getRow(db, "actionable_items", id);
  if (!item || item.tenant_id !== user.tenantId) throw notFound("Élément introuvable");
  return item as Item;
}

/** Applies a change to an item; repeating the same change leaves the row and the log untouched. */
function update(db: Db, item: Item, changes: Row, eventType: string): Item {
  if (Object.entries(changes).every(([k, v]) => item[k] === v)) return item;
  const next = { ...item, ...changes, updated_at: new Date().toISOString() };
  db.transaction(() => {
    putRow(db, "actionable_items", next);
    recordEvent(db, item.tenant_id, eventType, item.id, String(next.updated_at));
  })();
  return next;
}

export const itemRoutes = (): ApiRoute[] => [
  {
    method: "PATCH", path: "/api/v1/items/:id/status",
    handler: async (ctx) => {
      const { env, user, params } = ctx;
      const request = await jsonObject(ctx.req);
      const status = requiredText(request, "status");
      if (!requestable.includes(status)) throw badRequest(`Statut invalide : ${requestable.join(", ")} attendu`);
      sendJson(ctx.res, 200, once(ctx, request, () =>
        update(env.db, loadItem(env.db, user, params.id), { status, snoozed_until: null }, "ITEM_STATUS_CHANGED")));
    },
  },
  {
    method: "POST", path: "/api/v1/items/:id/snooze",
    handler: async (ctx) => {
      const { env, user, params } = ctx;
      const request = await jsonObject(ctx.req);
      // A past date is accepted: an intent queued offline may arrive after its deadline.
      const until = parseInstant(request.until);
      if (!until) throw badRequest("Champ « until » invalide : date ISO 8601 avec fuseau attendue");
      sendJson(ctx.res, 200, once(ctx, request, () =>
        update(env.db, loadItem(env.db, user, params.id), { status: "SNOOZED", snoozed_until: until.toISOString() }, "ITEM_SNOOZED")));
    },
  },
  {
    method: "POST", path: "/api/v1/items/:id/send-reply",
    handler: async (ctx) => {
      const { env, user, params } = ctx;
      const request = await jsonObject(ctx.req);
      const body = requiredText(request, "reply_body");
      if (body.trim() === "") throw badRequest("La réponse est vide");
      sendJson(ctx.res, 200, once(ctx, request, () => {
        const item = loadItem(env.db, user, params.id);
        const recipient = typeof item.sender_email === "string" ? item.sender_email : "";
        if (recipient === "") throw badRequest("Cet élément n’a pas d’adresse e-mail d’expéditeur : impossible de répondre");
        return sendReply(env.db, user, item, recipient, body);
      }));
    },
  },
];

interface SentReply { id: string; item_id: string; recipient: string; body: string; sent_at: string }

/** The same text for the same item is sent once: the offline queue may deliver it again. */
function sendReply(db: Db, user: ApiUser, item: Item, recipient: string, body: string): SentReply {
  return db.transaction(() => {
    const sent = db.prepare("SELECT id, item_id, recipient, body, sent_at FROM sent_replies WHERE item_id = ? AND body = ?")
      .get(item.id, body) as SentReply | undefined;
    if (sent) return sent;
    const reply = { id: uuid(), item_id: item.id, recipient, body, sent_at: new Date().toISOString() };
    db.prepare(`INSERT INTO sent_replies (id, item_id, tenant_id, sent_by, recipient, body, sent_at)
      VALUES (?, ?, ?, ?, ?, ?, ?)`).run(reply.id, item.id, item.tenant_id, user.id, recipient, body, reply.sent_at);
    update(db, item, { status: "WAITING_REPLY", snoozed_until: null }, "ITEM_REPLY_SENT");
    return reply;
  })();
}
