import { stmt, type Db } from "../db/open.js";
import { sendEmpty, sendJson } from "../util/http.js";
import { uuid } from "../util/ids.js";
import { ApiFailure, badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { jsonObject } from "./validate.js";

const maxBody = 16 * 1024;
/** Longest accepted value of each text field, in characters. */
const textLimits = { name: 200, address: 300, postal_code: 20, city: 120, country: 64 } as const;
type TextField = keyof typeof textLimits;
const maxLots = 100_000;

interface Building { name: string; address: string; postal_code: string; city: string; country: string; lots_count: number }

const listed = "id, name, coalesce(address, '') AS address, coalesce(postal_code, '') AS postal_code, coalesce(city, '') AS city, "
  + "coalesce(country, '') AS country, coalesce(lots_count, 0) AS lots_count";

function textField(body: Record<string, unknown>, field: TextField, stored: string): string {
  const value = body[field];
  if (value === undefined) return stored;
  if (typeof value !== "string") throw badRequest(`Champ « ${field} » invalide : un texte est attendu`);
  if (value.length > textLimits[field]) throw badRequest(`Champ « ${field} » trop long (${textLimits[field]} caractères au plus)`);
  return value;
}

function lotsField(body: Record<string, unknown>, stored: number): number {
  const value = body.lots_count;
  if (value === undefined) return stored;
  if (typeof value !== "number" || !Number.isInteger(value) || value < 0 || value > maxLots) {
    throw badRequest(`Champ « lots_count » invalide : un nombre entier de 0 à ${maxLots} est attendu`);
  }
  return value;
}

/** The body's fields over the stored ones (absent fields keep theirs); a blank name is refused. */
function fields(body: Record<string, unknown>, stored: Building): Building {
  const name = textField(body, "name", stored.name);
  if (name.trim() === "") throw badRequest("Le nom de la résidence est obligatoire");
  return {
    name, address: textField(body, "address", stored.address), postal_code: textField(body, "postal_code", stored.postal_code),
    city: textField(body, "city", stored.city), country: textField(body, "country", stored.country), lots_count: lotsField(body, stored.lots_count),
  };
}

const fresh: Building = { name: "", address: "", postal_code: "", city: "", country: "FR", lots_count: 0 };

/** Another organisation's building answers exactly like a missing one. */
function load(db: Db, user: ApiUser, id: string): Building & { id: string } {
  const row = stmt(db, `SELECT ${listed} FROM buildings WHERE id = ? AND tenant_id = ?`).get(id, user.tenantId) as (Building & { id: string }) | undefined;
  if (!row) throw notFound("Résidence introuvable");
  return row;
}

/** What still points at a building: deleting it would leave leases and meetings without their residence. */
function refuseIfUsed(db: Db, user: ApiUser, id: string): void {
  const count = (table: string) => (stmt(db, `SELECT count(*) AS n FROM ${table} WHERE building_id = ? AND tenant_id = ?`).get(id, user.tenantId) as { n: number }).n;
  const leases = count("leases");
  const meetings = count("general_meetings");
  if (leases === 0 && meetings === 0) return;
  const uses = [
    leases > 0 ? `${leases} ${leases >= 2 ? "baux" : "bail"}` : "",
    meetings > 0 ? `${meetings} ${meetings >= 2 ? "assemblées générales" : "assemblée générale"}` : "",
  ].filter(Boolean).join(" et ");
  throw new ApiFailure(409, `Résidence encore rattachée à ${uses} : suppression impossible`);
}

function save(db: Db, user: ApiUser, id: string, b: Building, now: string, create: boolean): void {
  if (create) {
    stmt(db, `INSERT INTO buildings (id, tenant_id, name, address, postal_code, city, country, lots_count, created_at, updated_at)
      VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(id, user.tenantId, b.name, b.address, b.postal_code, b.city, b.country, b.lots_count, now, now);
  } else {
    stmt(db, `UPDATE buildings SET name = ?, address = ?, postal_code = ?, city = ?, country = ?, lots_count = ?, updated_at = ?
      WHERE id = ? AND tenant_id = ?`).run(b.name, b.address, b.postal_code, b.city, b.country, b.lots_count, now, id, user.tenantId);
  }
}

const buildings = "/api/v1/modules/syndic/buildings";

export const syndicRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: buildings,
    handler: ({ res, env, user }) => {
      sendJson(res, 200, stmt(env.db, `SELECT ${listed} FROM buildings WHERE tenant_id = ? ORDER BY lower(name), rowid`).all(user.tenantId));
    },
  },
  {
    method: "POST", path: buildings,
    handler: async ({ req, res, env, user }) => {
      const b = fields(await jsonObject(req, maxBody), fresh);
      const id = uuid();
      save(env.db, user, id, b, new Date().toISOString(), true);
      sendJson(res, 201, load(env.db, user, id));
    },
  },
  {
    method: "PUT", path: `${buildings}/:id`,
    handler: async ({ req, res, params, env, user }) => {
      const body = await jsonObject(req, maxBody);
      const b = fields(body, load(env.db, user, params.id));
      save(env.db, user, params.id, b, new Date().toISOString(), false);
      sendJson(res, 200, load(env.db, user, params.id));
    },
  },
  {
    method: "DELETE", path: `${buildings}/:id`,
    handler: ({ res, params, env, user }) => {
      load(env.db, user, params.id);
      refuseIfUsed(env.db, user, params.id);
      stmt(env.db, "DELETE FROM buildings WHERE id = ? AND tenant_id = ?").run(params.id, user.tenantId);
      sendEmpty(res, 204);
    },
  },
  {
    // Meetings live under the module's older prefix, without "modules/".
    method: "GET", path: "/api/v1/syndic/ags",
    handler: ({ res, env, user }) => {
      const rows = stmt(env.db, `SELECT m.id, m.type, coalesce(b.name, '') AS building, m.date, m.quorum, m.status
        FROM general_meetings m LEFT JOIN buildings b ON b.id = m.building_id AND b.tenant_id = m.tenant_id
        WHERE m.tenant_id = ? ORDER BY m.date DESC, m.rowid`).all(user.tenantId);
      sendJson(res, 200, rows);
    },
  },
];
