import { stmt, type Db } from "../db/open.js";
import { isObject, sendEmpty, sendJson } from "../util/http.js";
import { digitsOf, folded, insertContact, searchText, type ContactFields } from "../store/contacts.js";
import { badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { jsonObject } from "./validate.js";

const maxBody = 64 * 1024;
const maxQuery = 200;
const maxMetadata = 16 * 1024;
/** Longest accepted value of each text field, in characters. */
const textLimits = { display_name: 200, email: 320, phone: 40, company: 200, notes: 10_000 } as const;
type TextField = keyof typeof textLimits;
/** The labels the app shows for the fields: a refusal names the field the user typed in. */
const labels: Record<TextField, string> = { display_name: "Nom", email: "Email", phone: "Téléphone", company: "Société", notes: "Notes" };

const listed = "id, display_name, email, phone, company, notes, metadata";
interface Row { id: string; display_name: string; email: string; phone: string; company: string; notes: string; metadata: string }

const answer = (row: Row) => ({ ...row, metadata: JSON.parse(row.metadata) as unknown });

/**
 * The LIKE pattern of a search, or null for the whole list. Text made only of digits and the
 * marks of a phone number ("04 78.52") searches the digits; anything else the folded text.
 */
function pattern(q: string | null): string | null {
  if (q === null || q === "") return null;
  if (q.length > maxQuery) throw badRequest(`Recherche trop longue (${maxQuery} caractères au plus)`);
  const text = /^[\d\s.()+-]+$/.test(q) && /\d/.test(q) ? digitsOf(q) : folded(q).replace(/\p{Cc}/gu, "");
  return `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

function textField(body: Record<string, unknown>, field: TextField, stored: string): string {
  const value = body[field];
  if (value === undefined) return stored;
  if (typeof value !== "string") throw badRequest(`Champ « ${labels[field]} » invalide : un texte est attendu`);
  if (value.length > textLimits[field]) throw badRequest(`Champ « ${labels[field]} » trop long (${textLimits[field]} caractères au plus)`);
  return value;
}

function metadataField(body: Record<string, unknown>, stored: Record<string, unknown>): Record<string, unknown> {
  const value = body.metadata;
  if (value === undefined) return stored;
  if (!isObject(value)) throw badRequest("Champ « metadata » invalide : un objet JSON est attendu");
  if (JSON.stringify(value).length > maxMetadata) throw badRequest("Champ « metadata » trop volumineux");
  return value;
}

/** The body's fields over the stored ones (absent fields keep theirs); a blank name is refused. */
function fields(body: Record<string, unknown>, stored: Required<ContactFields>): Required<ContactFields> {
  const display_name = textField(body, "display_name", stored.display_name);
  if (display_name.trim() === "") throw badRequest("Le nom du contact est obligatoire");
  return {
    display_name, email: textField(body, "email", stored.email), phone: textField(body, "phone", stored.phone),
    company: textField(body, "company", stored.company), notes: textField(body, "notes", stored.notes),
    metadata: metadataField(body, stored.metadata),
  };
}

const blank: Required<ContactFields> = { display_name: "", email: "", phone: "", company: "", notes: "", metadata: {} };

/** Another organisation's contact answers exactly like a missing one. */
function load(db: Db, user: ApiUser, id: string): Row {
  const row = stmt(db, `SELECT ${listed} FROM contacts WHERE id = ? AND tenant_id = ?`).get(id, user.tenantId) as Row | undefined;
  if (!row) throw notFound("Contact introuvable");
  return row;
}

export const contactRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/contacts",
    handler: ({ res, url, env, user }) => {
      const like = pattern(url.searchParams.get("q"));
      // The folded name leads the search text, so its index gives the list sorted by name regardless
      // of case and accents. SQLite joins each contact's listed form and hands the list over as its
      // UTF-8 bytes: made into a JavaScript string and encoded again, it took twice as long.
      const { body } = stmt(env.db, `SELECT CAST('[' || coalesce(group_concat(listed, ','), '') || ']' AS BLOB) AS body
        FROM (SELECT listed FROM contacts WHERE tenant_id = ? AND (? IS NULL OR search_text LIKE ? ESCAPE '\\') ORDER BY search_text, rowid)`)
        .get(user.tenantId, like, like) as { body: Buffer };
      res.writeHead(200, { "Content-Type": "application/json; charset=utf-8", "Content-Length": body.length, "Cache-Control": "no-store" });
      res.end(body);
    },
  },
  {
    method: "POST", path: "/api/v1/contacts",
    handler: async ({ req, res, env, user }) => {
      const id = insertContact(env.db, user.tenantId, fields(await jsonObject(req, maxBody), blank));
      sendJson(res, 201, answer(load(env.db, user, id)));
    },
  },
  {
    method: "PUT", path: "/api/v1/contacts/:id",
    handler: async ({ req, res, params, env, user }) => {
      const body = await jsonObject(req, maxBody);
      const stored = answer(load(env.db, user, params.id)) as Required<ContactFields> & { id: string };
      const c = fields(body, stored);
      stmt(env.db, `UPDATE contacts SET display_name = ?, email = ?, phone = ?, company = ?, notes = ?, metadata = ?, search_text = ?,
        updated_at = ? WHERE id = ? AND tenant_id = ?`)
        .run(c.display_name, c.email, c.phone, c.company, c.notes, JSON.stringify(c.metadata), searchText(c),
          new Date().toISOString(), params.id, user.tenantId);
      sendJson(res, 200, answer(load(env.db, user, params.id)));
    },
  },
  {
    method: "DELETE", path: "/api/v1/contacts/:id",
    handler: ({ res, params, env, user }) => {
      const gone = stmt(env.db, "DELETE FROM contacts WHERE id = ? AND tenant_id = ?").run(params.id, user.tenantId);
      if (gone.changes === 0) throw notFound("Contact introuvable");
      sendEmpty(res, 204);
    },
  },
];
