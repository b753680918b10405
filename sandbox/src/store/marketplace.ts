import { stmt, type Db } from "../db/open.js";

/** An extension as the service publishes it, the same for every organisation. */
export interface PublishedExtension {
  id: string;
  name: string;
  is_official: boolean;
  version: string;
  kind: string;
  description: string;
  /** Absent on purpose for one entry: the service leaves the member out when nothing is asked. */
  requested_scopes?: string[];
}

/** The catalogue in the order the service lists it. */
export const catalogue: readonly PublishedExtension[] = [
  {
    id: "signature-electronique", name: "Signature électronique", is_official: true, version: "2.3.0", kind: "intégration",
    description: "Faites signer baux, états des lieux et mandats en ligne, avec horodatage et dossier de preuve conservé dix ans.",
    requested_scopes: ["documents:lecture", "contacts:lecture"],
  },
  {
    id: "portail-locataire", name: "Portail locataire", is_official: true, version: "1.8.2", kind: "module",
    description: "Un espace en ligne où chaque locataire retrouve ses quittances, déclare un incident et suit sa demande.",
    requested_scopes: ["baux:lecture", "quittances:lecture", "flux:écriture"],
  },
  {
    id: "rapprochement-bancaire", name: "Rapprochement bancaire", is_official: true, version: "0.9.4", kind: "connecteur",
    description: "Relie les comptes bancaires de l’agence par agrégation DSP2 et importe les relevés chaque nuit. Les virements "
      + "reçus sont rapprochés des loyers attendus d’après le libellé, le montant et la date ; les écarts sont signalés au "
      + "gestionnaire du bail, et les écritures comptables correspondantes sont préparées pour être validées d’un clic. "
      + "Les comptes joints, les virements groupés de plusieurs locataires et les remboursements de dépôt de garantie sont "
      + "reconnus, et chaque rapprochement reste annulable pendant trente jours.",
    requested_scopes: ["paiements:écriture", "comptabilité:écriture"],
  },
  {
    id: "acme-astreinte", name: "Astreinte", is_official: false, version: "0.3.1", kind: "module",
    description: "Tour de garde des gestionnaires : qui répond aux urgences la nuit et le week-end, avec rappel des incidents non traités.",
    requested_scopes: ["flux:lecture", "flux:écriture"],
  },
  {
    id: "export-fec", name: "Export FEC", is_official: true, version: "1.2.0", kind: "export",
    description: "Produit le fichier des écritures comptables au format demandé par l’administration fiscale.",
    requested_scopes: [],
  },
  {
    id: "visites-virtuelles", name: "Visites virtuelles 360°", is_official: false, version: "3.0.0", kind: "intégration",
    description: "Publiez des visites à 360° des lots vacants sur vos annonces, sans rendez-vous sur place.",
  },
];

export const publishedExtension = (id: string): PublishedExtension | undefined => catalogue.find((e) => e.id === id);

/** The ids of the extensions the organisation has switched on. */
export function enabledExtensions(db: Db, tenantId: string): Set<string> {
  const ids = stmt(db, "SELECT extension_id FROM extension_activations WHERE tenant_id = ?").pluck().all(tenantId) as string[];
  return new Set(ids);
}

/** Switch one extension on or off for the organisation; switching to the state it has changes nothing. */
export function setExtensionEnabled(db: Db, tenantId: string, extensionId: string, enabled: boolean, by: string): void {
  if (enabled) {
    stmt(db, `INSERT INTO extension_activations (tenant_id, extension_id, enabled_by, enabled_at) VALUES (?, ?, ?, ?)
      ON CONFLICT (tenant_id, extension_id) DO NOTHING`).run(tenantId, extensionId, by, new Date().toISOString());
  } else {
    stmt(db, "DELETE FROM extension_activations WHERE tenant_id = ? AND extension_id = ?").run(tenantId, extensionId);
  }
}
