import { stmt, type Db } from "../db/open.js";
import { uuid } from "../util/ids.js";
import { fold } from "../util/fold.js";

export interface NewContact {
  display_name: string; email?: string; phone?: string; company?: string; notes?: string;
  metadata?: Record<string, unknown>;
}

/** What a search matches against: the name, e-mail, the phone's digits and the company, folded. */
export const contactSearchText = (c: NewContact): string =>
  fold([c.display_name, c.email ?? "", (c.phone ?? "").replace(/\D/g, ""), c.company ?? ""].join(" "));

/** Adds a contact to the organisation's directory and answers its id. */
export function insertContact(db: Db, tenantId: string, c: NewContact): string {
  const id = uuid();
  const at = new Date().toISOString();
  stmt(db, `INSERT INTO contacts (id, tenant_id, display_name, email, phone, company, notes, metadata, search_text, created_at, updated_at)
    VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`).run(id, tenantId, c.display_name, c.email ?? "", c.phone ?? "", c.company ?? "",
    c.notes ?? "", JSON.stringify(c.metadata ?? {}), contactSearchText(c), at, at);
  return id;
}
