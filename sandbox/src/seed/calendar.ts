import type { Db } from "../db/open.js";
import { recordEvent } from "../store/events.js";
import { uuid } from "../util/ids.js";
import type { Random } from "./random.js";

const titles = [
  "Visite de l’appartement", "État des lieux d’entrée", "État des lieux de sortie", "Passage du plombier",
  "Assemblée générale", "Relevé des compteurs", "Rendez-vous propriétaire", "Ramonage", "Contrôle de l’ascenseur",
  "Signature du bail", "Remise des clés", "Entretien de la chaudière",
];
const colours = ["#2563eb", "#16a34a", "#e11d48", "#d97706", "#7c3aed"];

const hour = 3600_000;

/**
 * Calendar entries from three months back to three months ahead, at office hours: most days
 * have none, some one or two, and the 12th and the 20th of each month five, so that a cell
 * has more than it can show. One entry in seven has no title, one in five no colour, and one
 * in six no start of its own (it is placed when it occurred).
 */
export function seedCalendar(db: Db, rng: Random, tenantId: string, now: number): void {
  const today = new Date(now);
  for (let month = -3; month <= 3; month++) {
    const days = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth() + month + 1, 0)).getUTCDate();
    for (let day = 1; day <= days; day++) {
      const busy = day === 12 || day === 20;
      const count = busy ? 5 : rng.int(0, 3) === 0 ? rng.int(1, 2) : 0;
      for (let n = 0; n < count; n++) {
        const start = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth() + month, day, 7 + rng.int(0, 9), rng.int(0, 3) * 15));
        const payload: Record<string, unknown> = {};
        if (rng.int(0, 6) !== 0) payload.title = titles[rng.int(0, titles.length - 1)];
        if (rng.int(0, 4) !== 0) payload.color = colours[rng.int(0, colours.length - 1)];
        const placedWhenOccurred = rng.int(0, 5) === 0;
        if (!placedWhenOccurred) payload.start = start.toISOString();
        // Entries are created ahead of time, except those placed by the moment they occurred.
        const occurred = placedWhenOccurred ? start : new Date(Math.min(start.getTime(), now) - rng.int(1, 72) * hour);
        recordEvent(db, tenantId, "CALENDAR_EVENT_CREATED", uuid(), occurred.toISOString(), payload);
      }
    }
  }
}
