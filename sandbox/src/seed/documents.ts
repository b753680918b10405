import type { Db } from "../db/open.js";
import type { Random } from "./random.js";
import { tinyPdf } from "./pdf.js";

// A 32 × 24 copper-coloured PNG: the demo photos open in an image viewer.
const photo = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAACAAAAAYCAIAAAAUMWhjAAAAJElEQVR42mPYUWxMU8QwasGoBaMWjFowasGoBaMWjFowNCwAAOfwGj1jVf92AAAAAElFTkSuQmCC", "base64");

type Content = (org: string, folder: string, name: string) => [string, Buffer];

const pdf: Content = (org, folder, name) => ["application/pdf", tinyPdf([org, `${folder || "Archive"} – ${name}`, "Document de démonstration TAVRIN"])];
const png: Content = () => ["image/png", photo];
const text: Content = (org, _folder, name) => ["text/plain", Buffer.from(`${org}\n${name}\nNote de démonstration TAVRIN : relevé des compteurs effectué le matin.\n`, "utf8")];
const sheet: Content = () => ["text/csv", Buffer.from("lot;locataire;loyer\nA12;Mme Durand;820,00\nB04;M. Petit;645,50\n", "utf8")];

/** Demo archive: a few folders, files of several kinds, and one file outside any folder. */
const files: [string, string, Content][] = [
  ["Baux", "bail-type-habitation.pdf", pdf],
  ["Baux", "avenant-loyer.pdf", pdf],
  ["Factures", "facture-entretien-ascenseur.pdf", pdf],
  ["Factures", "facture-nettoyage.pdf", pdf],
  ["Factures", "recapitulatif-charges-2026.csv", sheet],
  ["Assemblées générales", "convocation-ag.pdf", pdf],
  ["Assemblées générales", "proces-verbal-ag.pdf", pdf],
  ["États des lieux", "etat-des-lieux-cuisine.png", png],
  ["États des lieux", "etat-des-lieux-salon.png", png],
  ["États des lieux", "releve-compteurs.txt", text],
  ["", "note-de-bienvenue.txt", text],
];

export function seedDocuments(db: Db, rng: Random, tenantId: string, org: string, now: number): void {
  const insert = db.prepare(`INSERT INTO documents (id, tenant_id, event_id, name, content_type, folder_path, size_bytes, status, path, created_at, updated_at, content)
    VALUES (?, ?, NULL, ?, ?, ?, ?, 'PROCESSED', ?, ?, ?, ?)`);
  for (const [folder, name, content] of files) {
    const [type, bytes] = content(org, folder, name);
    const when = new Date(now - rng.int(1, 120) * 86400000).toISOString();
    const id = rng.uuid();
    insert.run(id, tenantId, name, type, folder, bytes.length, `${tenantId}/${id}/${name}`, when, when, bytes);
  }
}
