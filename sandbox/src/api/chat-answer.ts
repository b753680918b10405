import { stmt, type Db } from "../db/open.js";

/** How many names an answer lists before saying how many more there are. */
const namesShown = 5;
const day = 86_400_000;
/** A lease "ends soon" when its end date falls within this many days from today. */
const soonDays = 90;

const closedStatuses = "('DONE', 'AUTO_CLOSED', 'ARCHIVED')";

const plural = (n: number, one: string, many: string) => `${n} ${n > 1 ? many : one}`;

function named(names: string[]): string {
  const shown = names.slice(0, namesShown).map((n) => `– ${n}`).join("\n");
  const more = names.length - namesShown;
  return more > 0 ? `${shown}\n… et ${more} autre${more > 1 ? "s" : ""}.` : shown;
}

function openIncidents(db: Db, tenantId: string): string {
  const rows = stmt(db, `SELECT title FROM actionable_items WHERE tenant_id = ? AND category = 'INCIDENT'
    AND status NOT IN ${closedStatuses} ORDER BY created_at DESC`).all(tenantId) as { title: string }[];
  if (rows.length === 0) return "Aucun incident n’est ouvert en ce moment.";
  return `${plural(rows.length, "incident ouvert", "incidents ouverts")} :\n${named(rows.map((r) => r.title))}`;
}

function leasesEndingSoon(db: Db, tenantId: string, now: number): string {
  const today = new Date(now).toISOString().slice(0, 10);
  const limit = new Date(now + soonDays * day).toISOString().slice(0, 10);
  const rows = stmt(db, `SELECT tenant_name, unit_ref, end_date FROM leases WHERE tenant_id = ? AND status = 'ACTIVE'
    AND end_date IS NOT NULL AND end_date >= ? AND end_date <= ? ORDER BY end_date`).all(tenantId, today, limit) as
    { tenant_name: string | null; unit_ref: string | null; end_date: string }[];
  if (rows.length === 0) return `Aucun bail ne se termine dans les ${soonDays} prochains jours.`;
  const lines = rows.map((r) => `${r.tenant_name || "(locataire non renseigné)"}${r.unit_ref ? `, ${r.unit_ref}` : ""} : fin le ${r.end_date}`);
  return `${plural(rows.length, "bail se termine", "baux se terminent")} dans les ${soonDays} prochains jours :\n${named(lines)}`;
}

function unpaidRents(db: Db, tenantId: string, now: number): string {
  const today = new Date(now).toISOString().slice(0, 10);
  const rows = stmt(db, `SELECT l.tenant_name AS name, p.amount_cents AS cents FROM rent_payments p
    LEFT JOIN leases l ON l.id = p.lease_id WHERE p.tenant_id = ? AND p.paid_at IS NULL AND p.period < ?
    ORDER BY p.period`).all(tenantId, today) as { name: string | null; cents: number | null }[];
  if (rows.length === 0) return "Aucun loyer échu n’est impayé.";
  const total = rows.reduce((sum, r) => sum + (r.cents ?? 0), 0);
  const euros = (total / 100).toLocaleString("fr-FR", { minimumFractionDigits: 2, maximumFractionDigits: 2 });
  const names = [...new Set(rows.map((r) => r.name || "(locataire non renseigné)"))];
  return `${plural(rows.length, "loyer échu impayé", "loyers échus impayés")}, ${euros} € au total, chez :\n${named(names)}`;
}

const topics = [
  { words: ["incident", "panne", "fuite", "sinistre"], answer: openIncidents },
  { words: ["bail", "baux", "fin de", "échéance"], answer: leasesEndingSoon },
  { words: ["loyer", "impay", "retard", "arriéré"], answer: unpaidRents },
] as const;

/**
 * The assistant's answer to a question, from the organisation's own data: the topics the
 * question names, or a summary of all of them when it names none.
 */
export function answerQuestion(db: Db, tenantId: string, question: string, now = Date.now()): string {
  const asked = question.toLowerCase();
  const named = topics.filter((t) => t.words.some((w) => asked.includes(w)));
  const parts = (named.length > 0 ? named : topics).map((t) => t.answer(db, tenantId, now));
  const intro = named.length > 0 ? "Voici ce que je trouve dans vos données." : "Voici un point sur votre organisation.";
  return `${intro}\n\n${parts.join("\n\n")}\n\nJe propose, vous validez : rien n’est modifié sans votre accord.`;
}
