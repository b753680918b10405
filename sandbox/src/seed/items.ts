import { stmt, type Db } from "../db/open.js";
import { putRow } from "../store/rows.js";
import type { Random } from "./random.js";
import { companies, person } from "./people.js";
import { eventTypeOf, templates, type ItemContext } from "./texts.js";
import type { LeaseInfo } from "./leases.js";
import { tinyPdf } from "./pdf.js";

const categoryWeights = [["EMAIL", 30], ["CALL", 12], ["INCIDENT", 12], ["INVOICE", 10], ["CONTRACT", 6], ["QUOTE", 8], ["VISIT", 8], ["AG", 4], ["DOCUMENT", 6], ["INFO", 4]] as const;
const statusWeights = [["NEW", 25], ["SEEN", 12], ["DEGRADED", 3], ["IN_PROGRESS", 14], ["WAITING_REPLY", 8], ["SNOOZED", 6], ["DEFERRED", 3], ["DONE", 16], ["AUTO_CLOSED", 6], ["ARCHIVED", 7]] as const;
const priorityRange: Record<string, [number, number]> = { INCIDENT: [1, 2], EMAIL: [1, 3], CALL: [2, 3], INVOICE: [2, 4], QUOTE: [3, 4] };
const fromSupplier = new Set(["INVOICE", "QUOTE"]);
const fromService = new Set(["AG", "INFO"]);

const minute = 60000, day = 86400000;
const euros = (n: number) => `${n.toLocaleString("fr-FR")} €`;
const dayText = (t: number) => new Date(t).toLocaleDateString("fr-FR", { weekday: "long", day: "numeric", month: "long", timeZone: "Europe/Paris" });

export interface ItemSeed { tenantId: string; leases: LeaseInfo[]; userIds: string[]; agent: string; now: number; attachments: boolean }

/** One feed item with the domain event it came from (and, for some e-mails, attachments). */
export function seedItem(db: Db, rng: Random, s: ItemSeed): void {
  const category = rng.weighted(categoryWeights);
  const status = rng.weighted(statusWeights);
  const lease = rng.pick(s.leases);
  const company = rng.pick(companies);
  const someone = person(rng);
  const tenantSide = !fromSupplier.has(category) && !fromService.has(category);
  const sender = tenantSide ? { ...someone, name: rng.chance(0.6) ? lease.tenantName : someone.name }
    : fromSupplier.has(category) ? company : { name: rng.chance(0.5) ? `Conseil syndical – ${lease.building}` : company.name, email: "", phone: "" };
  const ctx: ItemContext = {
    sender: sender.name, unit: lease.unit, building: lease.building, amount: euros(rng.int(80, 24000)),
    day: dayText(s.now + rng.int(2, 20) * day), company: company.name, agent: s.agent,
  };
  const text = rng.pick(templates[category])(ctx);
  const created = s.now - rng.int(5, 30 * 24 * 60) * minute;
  const updated = Math.min(s.now, created + rng.int(0, 48 * 60) * minute);
  const [low, high] = priorityRange[category] ?? [3, 4];
  const degraded = status === "DEGRADED";
  const id = rng.uuid(), eventId = rng.uuid();
  const email = category === "CALL" ? "" : sender.email;
  const phone = category === "CALL" || (category === "INCIDENT" && rng.chance(0.5)) ? sender.phone || someone.phone : "";
  const at = new Date(created).toISOString();
  putRow(db, "events", { id: eventId, tenant_id: s.tenantId, type: eventTypeOf[category], occurred_at: at, entity_id: lease.id, created_at: at });
  putRow(db, "actionable_items", {
    id, tenant_id: s.tenantId, source_event_id: eventId,
    assigned_to: status === "IN_PROGRESS" || status === "WAITING_REPLY" || rng.chance(0.3) ? rng.pick(s.userIds) : null,
    category, title: text.title, status, priority: String(rng.int(low, high)),
    ai_summary: degraded ? null : text.summary,
    ai_draft_reply: degraded || !email ? null : (text.draft ?? null),
    raw_body: text.body, sender_name: sender.name || null, sender_email: email || null, sender_phone: phone || null,
    created_at: at, updated_at: new Date(updated).toISOString(),
    snoozed_until: status === "SNOOZED" ? new Date(Date.UTC(new Date(s.now).getUTCFullYear(), new Date(s.now).getUTCMonth(), new Date(s.now).getUTCDate() + rng.int(1, 5), 7)).toISOString()
      : status === "DEFERRED" ? new Date(s.now + rng.int(7, 20) * day).toISOString() : null,
    enriched_at: degraded ? null : new Date(created + minute).toISOString(),
  });
  if (s.attachments && category === "EMAIL" && rng.chance(0.5)) seedAttachments(db, rng, s.tenantId, eventId, text.title, updated);
}

const attachmentNames = ["photo-degat.pdf", "etat-des-lieux.pdf", "attestation-assurance.pdf", "avis-echeance.pdf", "courrier-signe.pdf", "justificatif-domicile.pdf"];

function seedAttachments(db: Db, rng: Random, tenantId: string, eventId: string, title: string, at: number): void {
  const count = rng.int(1, 2);
  for (let i = 0; i < count; i++) {
    const name = rng.pick(attachmentNames).replace(".pdf", `-${i + 1}.pdf`);
    const status = rng.weighted([["CLEAN", 6], ["PROCESSED", 2], ["SCANNING", 1]] as const);
    const content = tinyPdf([title, `Pièce jointe : ${name}`, "Document de démonstration TAVRIN"]);
    const when = new Date(at).toISOString();
    stmt(db, `INSERT INTO documents (id, tenant_id, event_id, name, content_type, folder_path, size_bytes, status, path, created_at, updated_at, content)
      VALUES (?, ?, ?, ?, 'application/pdf', 'Pièces jointes', ?, ?, ?, ?, ?, ?)`)
      .run(rng.uuid(), tenantId, eventId, name, content.length, status, `${tenantId}/${eventId}/${name}`, when, when, content);
  }
}
