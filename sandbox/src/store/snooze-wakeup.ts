import type { Db } from "../db/open.js";
import { putRow, type Row } from "./rows.js";
import { recordEvent } from "./events.js";

/** Items whose snooze has run out come back as new; answers how many woke up. */
export function wakeSnoozedItems(db: Db, now = new Date()): number {
  const due = db.prepare("SELECT * FROM actionable_items WHERE status = 'SNOOZED' AND snoozed_until <= ?")
    .all(now.toISOString()) as (Row & { id: string; tenant_id: string })[];
  db.transaction(() => {
    for (const item of due) {
      putRow(db, "actionable_items", { ...item, status: "NEW", snoozed_until: null, updated_at: now.toISOString() });
      recordEvent(db, item.tenant_id, "ITEM_SNOOZE_ENDED", item.id, now.toISOString());
    }
  })();
  return due.length;
}
