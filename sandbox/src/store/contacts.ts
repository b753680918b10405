import { stmt, type Db } from "../db/open.js";
import { uuid } from "../util/ids.js";

/** A contact's fields as the API and the import take them. */
export interface ContactFields {
  display_name: string;
  email?: string;
  phone?: string;
  company?: string;
  notes?: string;
  metadata?: Record<string, unknown>;
}

/** Lower case without accents or ligatures: "Élodie Lefèvre" and "elodie lefevre" read alike. */
export const folded = (text: string): string =>
  text.normalize("NFKD").replace(/\p{M}+/gu, "").toLowerCase().replace(/œ/g, "oe").replace(/æ/g, "ae");

export const digitsOf = (text: string): string => text.replace(/\D+/g, "");

// Fields are joined with a control character that a folded query never holds, so no match spans two fields.
export const fieldSeparator = "\u001f";

/**
 * What searches run against: the folded name first (the list is sorted on it), then the
 * e-mail, the phone's digits and the company.
 */
export const searchText = (c: ContactFields): string =>
  [c.display_name, c.email ?? "", digitsOf(c.phone ?? ""), c.company ?? ""].map(folded).join(fieldSeparator);

/** Inserts one contact of the organisation and answers its new id. */
export function insertContact(db: Db, tenantId: string, c: { display_name: string; email?: string; phone?: string; company?: string; notes?: string; metadata?: Record<string, unknown> }): string {
  const id = uuid(), now = new Date().toISOString();
  stmt(db, `INSERT INTO contacts (id, tenant_id, display_name, email, phone, company, notes, metadata, search_text, created_at, updated_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`)
    .run(id, tenantId, c.display_name, c.email ?? "", c.phone ?? "", c.company ?? "", c.notes ?? "",
      JSON.stringify(c.metadata ?? {}), searchText(c), now, now);
  return id;
}
