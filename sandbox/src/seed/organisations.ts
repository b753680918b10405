/**
 * The demo organisations and their users; every user signs in with the demo password.
 * Building names all read well after "la" in the feed texts.
 */
export interface DemoUser { email: string; name: string; roles: string[]; disabled?: boolean }

export interface OrgSeed {
  key: string;          // stable: the organisation's and users' ids derive from it
  name: string;
  plan: string;
  email: string;
  phone: string;
  timezone: string;
  limits: { users: number; buildings: number; storageGb: number };
  buildings: string[];
  users: DemoUser[];
  items: number;
  leasesPerBuilding: number;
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
    buildings: ["Résidence Les Tilleuls", "Résidence Le Clos Saint-Jean", "Résidence Bellecour", "Résidence du Parc", "Résidence Les Terrasses de Fourvière"],
    users: [
      { email: "claire.martin@martin-immobilier.test", name: "Claire Martin", roles: ["admin", "gestionnaire"] },
      { email: "julien.roux@martin-immobilier.test", name: "Julien Roux", roles: ["gestionnaire"] },
      { email: "sophie.bernard@martin-immobilier.test", name: "Sophie Bernard", roles: ["comptable"] },
      { email: "ancien.collaborateur@martin-immobilier.test", name: "Ancien Collaborateur", roles: ["gestionnaire"], disabled: true },
    ],
    items: 200,
    leasesPerBuilding: 6,
  },
  {
    key: "horizon",
    name: "Syndic Horizon Atlantique",
    plan: "Essentiel",
    email: "accueil@horizon-syndic.test",
    phone: "",
    timezone: "Europe/Paris",
    limits: { users: 5, buildings: 10, storageGb: 20 },
    buildings: ["Résidence Les Chartrons", "Résidence Le Grand Large", "Résidence Villa Océane", "Résidence Les Jardins de Caudéran"],
    users: [
      { email: "marc.lefebvre@horizon-syndic.test", name: "Marc Lefebvre", roles: ["admin", "syndic"] },
      { email: "nadia.benali@horizon-syndic.test", name: "Nadia Benali", roles: ["gestionnaire"] },
      { email: "thomas.petit@horizon-syndic.test", name: "Thomas Petit", roles: ["assistant"] },
    ],
    items: 160,
    leasesPerBuilding: 5,
  },
];

/** The organisation the benchmark seed adds; its item count is chosen on the command line. */
export const largeOrganisation = (items: number): OrgSeed => ({
  key: "grand-parc",
  name: "Grand Parc Habitat",
  plan: "Entreprise",
  email: "direction@grand-parc.test",
  phone: "01 44 55 66 77",
  timezone: "Europe/Paris",
  limits: { users: 200, buildings: 500, storageGb: 1000 },
  buildings: Array.from({ length: 40 }, (_, i) => `Résidence Grand Parc ${i + 1}`),
  users: [{ email: "bench@grand-parc.test", name: "Banc d’essai", roles: ["admin"] }],
  items,
  leasesPerBuilding: 10,
});
