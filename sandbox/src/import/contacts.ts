import type { Db } from "../db/open.js";
import { insertContact } from "../store/contacts.js";
import type { Column, ImportReport, Table } from "./table.js";

type Key = "display_name" | "email" | "phone" | "company" | "notes";

/** Contact columns: the first name of each is the one the service suggests. */
export const contactColumns: readonly Column<Key>[] = [
  { key: "display_name", names: ["nom", "name", "nomcomplet", "displayname"], required: true },
  { key: "email", names: ["email", "courriel", "mail"], required: false },
  { key: "phone", names: ["telephone", "phone", "tel"], required: false },
  { key: "company", names: ["societe", "company", "entreprise"], required: false },
  { key: "notes", names: ["notes", "note", "commentaire"], required: false },
];

const limits: Record<Key, number> = { display_name: 200, email: 254, phone: 40, company: 200, notes: 4000 };
const labels: Record<Key, string> = { display_name: "Nom", email: "E-mail", phone: "Téléphone", company: "Société", notes: "Notes" };

const emailShape = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const phoneShape = /^\+?[\d\s().\-/]+$/;

/** Why a row cannot be a contact, or undefined when it can. */
export function contactProblem(v: Record<Key, string>): string | undefined {
  if (v.display_name === "") return "Nom manquant";
  const long = (Object.keys(limits) as Key[]).find((k) => v[k].length > limits[k]);
  if (long) return `${labels[long]} trop long (${limits[long]} caractères au maximum)`;
  if (v.email !== "" && !emailShape.test(v.email)) return `E-mail invalide : ${v.email}`;
  const digits = v.phone.replace(/\D/g, "").length;
  if (v.phone !== "" && (!phoneShape.test(v.phone) || digits < 6 || digits > 15)) return `Téléphone invalide : ${v.phone}`;
  return undefined;
}

const identity = (v: Record<Key, string>): string => JSON.stringify([v.display_name, v.email, v.phone, v.company, v.notes]);

/**
 * Adds the table's valid contacts in one transaction. A row equal in every column to a
 * contact already in the directory, or to an earlier row, is skipped.
 */
export function importContacts(db: Db, tenantId: string, table: Table<Key>): ImportReport {
  const report: ImportReport = { inserted: 0, skipped: 0, total: table.total, errors: [...table.errors] };
  db.transaction(() => {
    const known = new Set((db.prepare("SELECT display_name, email, phone, company, notes FROM contacts WHERE tenant_id = ?")
      .all(tenantId) as Record<Key, string>[]).map(identity));
    for (const { line, values } of table.rows) {
      const problem = contactProblem(values);
      if (problem) {
        report.errors.push({ line, reason: problem });
        continue;
      }
      const key = identity(values);
      if (known.has(key)) {
        report.skipped++;
        continue;
      }
      known.add(key);
      insertContact(db, tenantId, values);
      report.inserted++;
    }
  })();
  report.errors.sort((a, b) => a.line - b.line);
  return report;
}
