import { stmt, vaultKey } from "../db/open.js";
import { sendEmpty, sendJson } from "../util/http.js";
import { insertVaultEntry, unseal } from "../store/vault.js";
import { ApiFailure, badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { jsonObject } from "./validate.js";

const maxBody = 32 * 1024;
/** Most entries one organisation's vault holds. */
const maxEntries = 2000;
/** Longest accepted value of each field of a new entry, in characters. */
const limits = { name: 200, category: 100, url: 2048, username: 320, password: 1024, description: 2000, folder: 200 } as const;
type Field = keyof typeof limits;

/** Roles that open the vault; the others (the accountant, the assistant) are refused it whole. */
const vaultRoles = new Set(["admin", "gestionnaire", "syndic"]);

function mayOpenVault(user: ApiUser): void {
  if (!user.roles.some((role) => vaultRoles.has(role))) {
    throw new ApiFailure(403, "Accès au coffre-fort refusé : votre rôle ne le permet pas");
  }
}

function field(body: Record<string, unknown>, name: Field): string {
  const value = body[name] ?? "";
  if (typeof value !== "string") throw badRequest(`Champ « ${name} » invalide : un texte est attendu`);
  if (value.length > limits[name]) throw badRequest(`Champ « ${name} » trop long (${limits[name]} caractères au plus)`);
  return value;
}

/** Names compare trimmed and without regard to case: "Wi-Fi" and " wi-fi " are the same entry. */
const sameName = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export const vaultRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/vault/secrets",
    handler: ({ res, env, user }) => {
      mayOpenVault(user);
      const secrets = stmt(env.db, `SELECT name, logical_name, category, description, folder FROM vault_secrets
        WHERE tenant_id = ? ORDER BY logical_name COLLATE NOCASE, name`).all(user.tenantId);
      sendJson(res, 200, { secrets });
    },
  },
  {
    method: "GET", path: "/api/v1/vault/secrets/:logical_name",
    handler: ({ res, params, env, user }) => {
      mayOpenVault(user);
      const row = stmt(env.db, "SELECT name, sealed FROM vault_secrets WHERE tenant_id = ? AND logical_name = ? ORDER BY created_at LIMIT 1")
        .get(user.tenantId, params.logical_name) as { name: string; sealed: Buffer } | undefined;
      if (!row) throw notFound("Identifiant introuvable");
      const part = unseal(vaultKey(env.db), user.tenantId, row.name, row.sealed);
      if (!part) throw new ApiFailure(500, "Ce secret ne peut pas être déchiffré");
      sendJson(res, 200, part);
    },
  },
  {
    method: "POST", path: "/api/v1/vault/secrets",
    handler: async ({ req, res, env, user }) => {
      mayOpenVault(user);
      const body = await jsonObject(req, maxBody);
      const logical = field(body, "name");
      const trimmed = logical.trim();
      if (trimmed === "") throw badRequest("Le nom de l’identifiant est obligatoire");
      // "." and ".." would vanish from the read call's path once the URL is normalised.
      if (trimmed === "." || trimmed === "..") throw badRequest("Ce nom ne peut pas désigner un identifiant");
      const entry = {
        logical_name: logical, category: field(body, "category"), description: field(body, "description"), folder: field(body, "folder"),
        secret: { url: field(body, "url"), username: field(body, "username"), password: field(body, "password") },
      };
      const names = stmt(env.db, "SELECT logical_name FROM vault_secrets WHERE tenant_id = ?").pluck().all(user.tenantId) as string[];
      if (names.some((n) => sameName(n, logical))) throw new ApiFailure(409, "Un identifiant porte déjà ce nom");
      if (names.length >= maxEntries) throw new ApiFailure(409, `Coffre plein (${maxEntries} identifiants au plus)`);
      const name = insertVaultEntry(env.db, user.tenantId, entry);
      sendJson(res, 201, { name, logical_name: logical, category: entry.category, description: entry.description, folder: entry.folder });
    },
  },
  {
    method: "DELETE", path: "/api/v1/vault/secrets/:name",
    handler: ({ res, params, env, user }) => {
      mayOpenVault(user);
      const gone = stmt(env.db, "DELETE FROM vault_secrets WHERE tenant_id = ? AND name = ?").run(user.tenantId, params.name);
      if (gone.changes === 0) throw notFound("Identifiant introuvable");
      sendEmpty(res, 204);
    },
  },
];
