import type { Random } from "./random.js";

const firstNames = [
  "Camille", "Léa", "Manon", "Chloé", "Inès", "Sarah", "Julie", "Emma", "Louise", "Nathalie", "Isabelle", "Sylvie",
  "Thomas", "Lucas", "Hugo", "Nicolas", "Antoine", "Pierre", "Mathieu", "Karim", "Mehdi", "Olivier", "François", "Jean-Luc",
];
const lastNames = [
  "Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy", "Moreau", "Simon", "Laurent",
  "Lefèvre", "Michel", "Garcia", "Fontaine", "Rousseau", "Vincent", "Muller", "Faure", "Mercier", "Blanc", "Guérin", "Haddad",
];
export const companies = [
  { name: "Plomberie Rhône Services", email: "contact@plomberie-rhone.test", phone: "04 78 52 10 33" },
  { name: "Électricité Dumas & Fils", email: "devis@elec-dumas.test", phone: "04 72 41 88 09" },
  { name: "Ascenseurs Alpes Maintenance", email: "sav@alpes-ascenseurs.test", phone: "04 76 20 14 51" },
  { name: "Nettoyage Clair Net", email: "planning@clairnet.test", phone: "05 56 31 22 70" },
  { name: "Toitures Océanes", email: "chantiers@toitures-oceanes.test", phone: "05 56 90 43 12" },
  { name: "Serrurerie Express 24", email: "intervention@serrurerie24.test", phone: "09 70 25 36 14" },
  { name: "EDF Entreprises", email: "factures@edf-entreprises.test", phone: "09 69 32 15 15" },
  { name: "Assurances Mutuelles du Sud", email: "sinistres@ams-assurances.test", phone: "05 57 81 60 00" },
];

export interface Person { name: string; email: string; phone: string }

const ascii = (s: string) => s.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase().replace(/[^a-z]+/g, "-");

export function person(rng: Random): Person {
  const first = rng.pick(firstNames), last = rng.pick(lastNames);
  const domain = rng.pick(["courriel.test", "boite-mail.test", "messagerie.test"]);
  const phone = `0${rng.pick(["6", "7"])} ${Array.from({ length: 4 }, () => String(rng.int(0, 99)).padStart(2, "0")).join(" ")}`;
  return { name: `${first} ${last}`, email: `${ascii(first)}.${ascii(last)}@${domain}`, phone };
}
