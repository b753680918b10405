import type { Db } from "../db/open.js";
import { insertContact } from "../store/contacts.js";
import { Random } from "./random.js";

const firstNames = [
  "Élodie", "Hélène", "Cécile", "Gaëlle", "Zoé", "Bénédicte", "Thérèse", "Anaïs", "Maëlle", "Noémie", "Agnès", "Solène",
  "Camille", "Léa", "Manon", "Chloé", "Inès", "Julie", "Louise", "Nathalie", "Isabelle", "Sylvie", "Yasmina", "Fatou",
  "Jérôme", "Loïc", "Noël", "Raphaël", "Gaël", "Benoît", "Stéphane", "Frédéric", "Jérémie", "Hervé", "Clément", "Aurélien",
  "Thomas", "Lucas", "Hugo", "Nicolas", "Antoine", "Pierre", "Mathieu", "Karim", "Mehdi", "Olivier", "François", "Jean-Luc",
];
const lastNames = [
  "Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy", "Moreau", "Simon", "Laurent",
  "Lefèvre", "Michel", "Garcia", "Fontaine", "Rousseau", "Vincent", "Muller", "Faure", "Mercier", "Blanc", "Guérin", "Haddad",
  "Bérard", "Chevalier", "Lemaître", "Crémieux", "Noël", "Gauthier", "Perrin", "Brunet", "Roche", "Barbier", "Aubert", "Leclerc",
  "Dupré", "Bouchet", "Girard", "Ménard", "Caron", "Renaud", "Collin", "Rolland", "Benoît", "Hébert", "Marchand", "Œuvrard",
];
const trades = ["Plomberie", "Électricité", "Serrurerie", "Menuiserie", "Peinture", "Chauffage", "Toiture", "Vitrerie",
  "Nettoyage", "Ascenseurs", "Jardins", "Maçonnerie", "Diagnostics", "Assurances", "Syndic", "Notaires"];
const places = ["du Rhône", "de Gironde", "Lyonnaise", "Bordelaise", "des Alpes", "Océane", "du Centre", "de l’Ouest",
  "Saint-Éloi", "Bellevue", "des Quais", "Confluence", "Part-Dieu", "Chartrons", "Croix-Rousse", "Mériadeck"];
const forms = ["SARL", "SAS", "& Fils", "Services", "Express", "Pro"];
const roles = ["locataire", "propriétaire", "artisan", "garant", "copropriétaire", "prestataire"];
const notes = [
  "", "", "", "Préfère être joint le matin.", "Clés déposées à l’agence.", "Intervient sous 48 h.\nDevis gratuit.",
  "Relancer pour l’attestation d’assurance.", "Ne pas appeler le week-end.", "Contact de secours : voir le gardien.",
];

const ascii = (s: string) => s.normalize("NFKD").replace(/\p{M}+/gu, "").toLowerCase().replace(/œ/g, "oe").replace(/[^a-z]+/g, "-");
const phone = (rng: Random, prefix: string) =>
  `${prefix} ${Array.from({ length: 4 }, () => String(rng.int(0, 99)).padStart(2, "0")).join(" ")}`;
const company = (rng: Random) => `${rng.pick(trades)} ${rng.pick(places)}${rng.chance(0.5) ? ` ${rng.pick(forms)}` : ""}`;

function oneContact(rng: Random) {
  if (rng.chance(0.2)) {
    const name = company(rng);
    return {
      display_name: name, email: rng.chance(0.8) ? `contact@${ascii(name)}.test` : "",
      phone: phone(rng, rng.pick(["04", "05", "09"])), company: "", notes: rng.pick(notes), metadata: { role: "prestataire" },
    };
  }
  const first = rng.pick(firstNames), last = rng.pick(lastNames);
  const domain = rng.pick(["courriel.test", "boite-mail.test", "messagerie.test"]);
  return {
    display_name: `${first} ${last}`,
    email: rng.chance(0.75) ? `${ascii(first)}.${ascii(last)}@${domain}` : "",
    phone: rng.chance(0.7) ? phone(rng, rng.pick(["06", "07"])) : "",
    company: rng.chance(0.3) ? company(rng) : "",
    notes: rng.pick(notes),
    metadata: { role: rng.pick(roles), ...(rng.chance(0.2) ? { lot: `Lot ${rng.int(1, 120)}` } : {}) },
  };
}

const chunk = 1000;

/** Adds `count` French contacts to the organisation, the same ones for the same seed. */
export function seedContacts(db: Db, tenantId: string, count: number, seed: number): void {
  const rng = new Random(seed);
  const some = db.transaction((n: number) => {
    for (let i = 0; i < n; i++) insertContact(db, tenantId, oneContact(rng));
  });
  for (let done = 0; done < count; done += chunk) some(Math.min(chunk, count - done));
}
