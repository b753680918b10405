import type { Db } from "../db/open.js";
import { createIdentity } from "../identity/repo.js";
import { hashPassword } from "../identity/passwords.js";
import { nameUuid } from "../util/ids.js";
import { Random } from "./random.js";
import { demoPassword, type OrgSeed } from "./organisations.js";
import { seedBuildings, seedLeases, seedPayments } from "./leases.js";
import { seedItem } from "./items.js";
import { seedContacts } from "./contacts.js";
import { seedDocuments } from "./documents.js";
import { seedMeetings } from "./meetings.js";
import { setExtensionEnabled } from "../store/marketplace.js";
import { seedVault } from "./vault.js";
import { seedCalendar } from "./calendar.js";

export const organisationId = (org: OrgSeed): string => nameUuid(`organisation:${org.key}`);
export const userId = (email: string): string => nameUuid(`identity:${email}`);

const itemChunk = 1000;
const leaseChunk = 500;

export interface SeedOptions { now?: number; events?: boolean; attachments?: boolean; onProgress?: (done: number) => void }

/** Creates one organisation with its users, buildings and their meetings, leases, rents, feed items, documents, contacts and vault. */
export function seedOrganisation(db: Db, org: OrgSeed, o: SeedOptions = {}): void {
  const now = o.now ?? Date.now();
  const events = o.events ?? true;
  const rng = new Random(Number.parseInt(organisationId(org).slice(0, 8), 16));
  const tenantId = organisationId(org);
  db.prepare(`INSERT INTO organisations (id, name, plan, email, phone, timezone, max_users, max_buildings, max_storage_gb)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`)
    .run(tenantId, org.name, org.plan, org.email, org.phone, org.timezone, org.limits.users, org.limits.buildings, org.limits.storageGb);
  for (const user of org.users) {
    createIdentity(db, {
      id: userId(user.email), email: user.email, passwordHash: hashPassword(demoPassword), tenantId, roles: user.roles,
      traits: { email: user.email, name: user.name }, state: user.disabled ? "inactive" : "active",
    });
  }
  const active = org.users.filter((u) => !u.disabled);
  // Leases and rents go in transactions of their own, as items do: one per row would take minutes.
  const leases = db.transaction(() => {
    const buildings = seedBuildings(db, rng, tenantId, org.buildings, org.leases, now);
    seedMeetings(db, tenantId, buildings, now);
    return seedLeases(db, rng, tenantId, buildings, org.leaseMinAgeDays, now, events);
  })();
  const rents = db.transaction((from: number) => seedPayments(db, rng, tenantId, leases.slice(from, from + leaseChunk), org.rentMonths, now, events));
  for (let from = 0; from < leases.length; from += leaseChunk) rents(from);
  const itemSeed = { tenantId, leases: leases.filter((l) => !l.terminated), userIds: active.map((u) => userId(u.email)), agent: `${active[0].name}\n${org.name}`, now, attachments: o.attachments ?? true };
  // Items go in chunks of their own transactions, so the running services can write in between.
  const chunk = db.transaction((count: number) => {
    for (let i = 0; i < count; i++) seedItem(db, rng, itemSeed);
  });
  for (let done = 0; done < org.items; ) {
    const count = Math.min(itemChunk, org.items - done);
    chunk(count);
    done += count;
    if (done % 5000 === 0) o.onProgress?.(done);
  }
  seedDocuments(db, rng, tenantId, org.name, now);
  // A generator of their own, so the directory's size leaves the other demo data as it was.
  seedContacts(db, tenantId, org.contacts, Number.parseInt(organisationId(org).slice(8, 13).replace("-", ""), 16));
  for (const extension of org.extensions ?? []) setExtensionEnabled(db, tenantId, extension, true, userId(active[0].email));
  seedVault(db, tenantId, org.key);
  if (events) db.transaction(() => seedCalendar(db, rng, tenantId, now))();
}
