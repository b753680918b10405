import type { Db } from "../db/open.js";
import { getMeta, setMeta } from "../db/open.js";
import { resettableTables } from "../db/schema.js";
import { changes } from "../store/changes.js";
import { demoOrganisations, demoPassword } from "./organisations.js";
import { seedOrganisation } from "./organisation.js";

export const isSeeded = (db: Db): boolean => (db.prepare("SELECT count(*) AS n FROM organisations").get() as { n: number }).n > 0;

/**
 * Empties every organisation's data and starts a new bucket generation, so connected clients
 * drop what they hold. Op ids, write checkpoints and database keys carry on across resets.
 */
export function resetData(db: Db): void {
  db.transaction(() => {
    for (const table of resettableTables) db.prepare(`DELETE FROM ${table}`).run();
    setMeta(db, "generation", String(Number(getMeta(db, "generation") ?? 1) + 1));
  })();
  changes.emit("reset");
}

export function seedDemo(db: Db): void {
  db.transaction(() => {
    for (const org of demoOrganisations) seedOrganisation(db, org);
  })();
}

/** The sign-ins printed at start and served by the control port. */
export const demoSignIns = () => demoOrganisations.map((o) => ({
  organisation: o.name,
  users: o.users.filter((u) => !u.disabled).map((u) => ({ email: u.email, password: demoPassword, roles: u.roles })),
  disabled: o.users.filter((u) => u.disabled).map((u) => u.email),
}));
