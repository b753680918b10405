import { timingSafeEqual } from "node:crypto";
import { ApiFailure, notFound, type ApiRoute } from "./context.js";
import { linkSignature } from "./documents.js";

// Types a browser shows without running anything of the file's; the rest is saved, not shown,
// so an uploaded page or script never runs under the API's origin.
const shownInline = /^(application\/pdf|text\/plain|text\/csv|image\/(png|jpeg|gif|webp)|audio\/[a-z0-9.+-]+|video\/[a-z0-9.+-]+)$/;

interface StoredFile { name: string; content_type: string; content: Buffer }

/** Serves a document behind a signed, short-lived link (opened outside the app, so no bearer token). */
export const fileRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/files/:id", public: true,
    handler: ({ res, url, env, params }) => {
      const expires = Number(url.searchParams.get("expires"));
      const given = Buffer.from(url.searchParams.get("signature") ?? "", "utf8");
      const wanted = Buffer.from(linkSignature(env, params.id, expires), "utf8");
      const valid = given.length === wanted.length && timingSafeEqual(given, wanted);
      if (!valid || !Number.isInteger(expires) || expires * 1000 <= Date.now()) throw new ApiFailure(403, "Lien de téléchargement expiré ou invalide");
      const file = env.db.prepare("SELECT name, content_type, content FROM documents WHERE id = ?").get(params.id) as StoredFile | undefined;
      if (!file) throw notFound("Document introuvable");
      res.writeHead(200, {
        "Content-Type": file.content_type,
        "Content-Length": file.content.length,
        "Content-Disposition": `${shownInline.test(file.content_type) ? "inline" : "attachment"}; filename*=UTF-8''${encodeURIComponent(file.name)}`,
        "Content-Security-Policy": "sandbox",
        "Cache-Control": "private, no-store",
        "X-Content-Type-Options": "nosniff",
      });
      res.end(file.content);
    },
  },
];
