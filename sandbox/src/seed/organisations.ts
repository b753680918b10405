/**
 * The demo organisations and their users; every user signs in with the demo password.
 * Building names all read well after "la" in the feed texts.
 */
export interface BuildingSeed { name: string; address: string; postalCode: string; city: string }

export interface DemoUser { email: string; name: string; roles: string[]; disabled?: boolean }

export interface OrgSeed {
  key: string;          // stable: the organisation's and users' ids derive from it
  name: string;
  plan: string;
  email: string;
  phone: string;
  timezone: string;
  limits: { users: number; buildings: number; storageGb: number };
  buildings: BuildingSeed[];
  users: DemoUser[];
  items: number;
  leases: number;          // spread as evenly as possible over the buildings
  leaseMinAgeDays: number; // every lease started at least this long before the seeding
  rentMonths: number;      // rents of the current month and the months before it
  contacts: number;        // entries of the organisation's directory
  extensions?: string[];   // marketplace extensions switched on
}

export const demoPassword = "tavrin-demo";

export const demoOrganisations: OrgSeed[] = [
  {
    key: "martin",
    name: "Martin & Associés Immobilier",
    plan: "Professionnel",
    email: "contact@martin-immobilier.test",
    phone: "04 78 12 34 56",
    timezone: "Europe/Paris",
    limits: { users: 10, buildings: 25, storageGb: 50 },
    buildings: [
      { name: "Résidence Les Tilleuls", address: "12 rue Paul Bert", postalCode: "69003", city: "Lyon" },
      { name: "Résidence Le Clos Saint-Jean", address: "4 rue Saint-Jean", postalCode: "69005", city: "Lyon" },
      { name: "Résidence Bellecour", address: "27 place Bellecour", postalCode: "69002", city: "Lyon" },
      { name: "Résidence du Parc", address: "58 boulevard des Belges", postalCode: "69006", city: "Lyon" },
      { name: "Résidence Les Terrasses de Fourvière", address: "9 montée du Chemin-Neuf", postalCode: "69005", city: "Lyon" },
    ],
    users: [
      { email: "claire.martin@martin-immobilier.test", name: "Claire Martin", roles: ["admin", "gestionnaire"] },
      { email: "julien.roux@martin-immobilier.test", name: "Julien Roux", roles: ["gestionnaire"] },
      { email: "sophie.bernard@martin-immobilier.test", name: "Sophie Bernard", roles: ["comptable"] },
      { email: "ancien.collaborateur@martin-immobilier.test", name: "Ancien Collaborateur", roles: ["gestionnaire"], disabled: true },
    ],
    items: 200,
    leases: 30,
    leaseMinAgeDays: 60,
    rentMonths: 11,
    contacts: 300,
    extensions: ["signature-electronique", "portail-locataire", "export-fec"],
  },
  {
    key: "horizon",
    name: "Syndic Horizon Atlantique",
    plan: "Essentiel",
    email: "accueil@horizon-syndic.test",
    phone: "",
    timezone: "Europe/Paris",
    limits: { users: 5, buildings: 10, storageGb: 20 },
    buildings: [
      { name: "Résidence Les Chartrons", address: "35 quai des Chartrons", postalCode: "33000", city: "Bordeaux" },
      { name: "Résidence Le Grand Large", address: "112 cours du Médoc", postalCode: "33300", city: "Bordeaux" },
      { name: "Résidence Villa Océane", address: "18 rue Judaïque", postalCode: "33000", city: "Bordeaux" },
      { name: "Résidence Les Jardins de Caudéran", address: "7 avenue Charles de Gaulle", postalCode: "33200", city: "Bordeaux" },
    ],
    users: [
      { email: "marc.lefebvre@horizon-syndic.test", name: "Marc Lefebvre", roles: ["admin", "syndic"] },
      { email: "nadia.benali@horizon-syndic.test", name: "Nadia Benali", roles: ["gestionnaire"] },
      { email: "thomas.petit@horizon-syndic.test", name: "Thomas Petit", roles: ["assistant"] },
    ],
    items: 160,
    leases: 20,
    leaseMinAgeDays: 60,
    rentMonths: 11,
    contacts: 240,
    extensions: ["signature-electronique", "acme-astreinte"],
  },
];

const parisStreets = ["rue de Rivoli", "boulevard Voltaire", "rue de la Roquette", "avenue de Clichy", "rue Lecourbe",
  "rue de Vaugirard", "boulevard de Belleville", "rue du Faubourg Saint-Antoine", "avenue d’Italie", "rue des Pyrénées"];

/** Forty Paris buildings spread over the twenty arrondissements. */
const parisBuildings = (): BuildingSeed[] => Array.from({ length: 40 }, (_, i) => ({
  name: `Résidence Grand Parc ${i + 1}`,
  address: `${3 + ((i * 7) % 140)} ${parisStreets[i % parisStreets.length]}`,
  postalCode: `750${String((i % 20) + 1).padStart(2, "0")}`,
  city: "Paris",
}));

/**
 * The organisation the benchmark seed adds; its item and lease counts are chosen on the
 * command line. Its leases all began more than a year ago, so each running one has its
 * twelve months of rents.
 */
export const largeOrganisation = (items: number, leases = 400, contacts = 10_000): OrgSeed => ({
  key: "grand-parc",
  name: "Grand Parc Habitat",
  plan: "Entreprise",
  email: "direction@grand-parc.test",
  phone: "01 44 55 66 77",
  timezone: "Europe/Paris",
  limits: { users: 200, buildings: 500, storageGb: 1000 },
  buildings: parisBuildings(),
  users: [{ email: "bench@grand-parc.test", name: "Banc d’essai", roles: ["admin"] }],
  // The on-call view, for the benchmark of views read while the first sync runs.
  extensions: ["acme-astreinte"],
  items,
  leases,
  leaseMinAgeDays: 400,
  rentMonths: 12,
  contacts,
});
