import { sendJson } from "../util/http.js";
import { catalogue, enabledExtensions, publishedExtension, setExtensionEnabled } from "../store/marketplace.js";
import { ApiFailure, badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { jsonObject } from "./validate.js";

const maxBody = 4 * 1024;

/** Only an organisation's administrators switch its extensions. */
const canManage = (user: ApiUser): boolean => user.roles.includes("admin");

export const marketplaceRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/marketplace/extensions",
    handler: ({ res, env, user }) => {
      const enabled = enabledExtensions(env.db, user.tenantId);
      const can_manage = canManage(user);
      sendJson(res, 200, catalogue.map((e) => ({ ...e, enabled: enabled.has(e.id), can_manage })));
    },
  },
  {
    method: "PATCH", path: "/api/v1/marketplace/extensions/:id/activation",
    handler: async ({ req, res, params, env, user }) => {
      if (!canManage(user)) throw new ApiFailure(403, "Seul un administrateur de l’organisation peut activer ou désactiver une extension");
      const extension = publishedExtension(params.id);
      if (!extension) throw notFound("Extension introuvable");
      const enabled = (await jsonObject(req, maxBody)).enabled;
      if (typeof enabled !== "boolean") throw badRequest("Champ « enabled » manquant ou invalide : un booléen est attendu");
      setExtensionEnabled(env.db, user.tenantId, extension.id, enabled, user.id);
      sendJson(res, 200, { ...extension, enabled, can_manage: true });
    },
  },
];
