import type { Db } from "../db/open.js";
import { insertVaultEntry } from "../store/vault.js";
import { randomAlphanumerics } from "../util/ids.js";

interface EntrySeed { name: string; category: string; url: string; username: string; description: string; password?: string }

// Per organisation key. An entry without a category, one without a URL or user name and one
// with an empty password show the client's placeholders.
const entries: Record<string, EntrySeed[]> = {
  martin: [
    { name: "Banque Rhône-Alpes — espace pro", category: "Banque", url: "https://pro.banque-rhone-alpes.test", username: "martin-immo-69", description: "Virements des propriétaires et prélèvements des loyers." },
    { name: "Extranet assurance loyers impayés", category: "Assurance", url: "https://extranet.garantie-loyers.test", username: "c.martin", description: "Déclaration des sinistres et des impayés." },
    { name: "Portail EDF Entreprises", category: "Fournisseur", url: "https://entreprises.energie.test", username: "compta@martin-immobilier.test", description: "Compteurs des parties communes." },
    { name: "Wi-Fi agence", category: "Réseau", url: "", username: "", description: "Réseau invités : MARTIN-INVITES." },
    { name: "Digicode Résidence Les Tilleuls", category: "", url: "", username: "", description: "Code du portail côté rue Paul Bert." },
    { name: "Logiciel de comptabilité", category: "Logiciel", url: "https://compta.logiciel.test", username: "admin", description: "" },
  ],
  horizon: [
    { name: "Banque Atlantique — comptes séparés", category: "Banque", url: "https://syndics.banque-atlantique.test", username: "horizon-33", description: "Un compte par copropriété." },
    { name: "Ascenseurs Gironde — télésurveillance", category: "Prestataire", url: "https://ascenseurs-gironde.test/portail", username: "horizon.syndic", description: "Pannes et visites d’entretien." },
    { name: "Registre national des copropriétés", category: "Administration", url: "https://registre.coproprietes.test", username: "marc.lefebvre@horizon-syndic.test", description: "Immatriculation annuelle des résidences." },
    { name: "Boîte aux lettres Les Chartrons", category: "", url: "", username: "", description: "Clé au bureau, tiroir du haut.", password: "" },
  ],
};

/** The organisation's vault entries, each sealed with the state folder's key and a password of its own. */
export function seedVault(db: Db, tenantId: string, orgKey: string): void {
  for (const e of entries[orgKey] ?? []) {
    insertVaultEntry(db, tenantId, {
      logical_name: e.name, category: e.category, description: e.description, folder: "",
      secret: { url: e.url, username: e.username, password: e.password ?? randomAlphanumerics(18) },
    });
  }
}
