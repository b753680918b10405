import { stmt, type Db } from "../db/open.js";
import { sendJson } from "../util/http.js";
import { dateInWords, eurosInFigures, eurosInWords, monthInWords } from "../util/french.js";
import { daysInMonth, localDate, parseMonth, type Month } from "../util/months.js";
import { ApiFailure, badRequest, notFound, type ApiRoute, type ApiUser } from "./context.js";
import { organisation, type Organisation } from "./tenant.js";
import { jsonObject } from "./validate.js";
import { euros, methodLabel, utcInstant } from "./rents.js";

interface Lease { id: string; building_id: string | null; unit_ref: string | null; tenant_name: string | null }
interface Building { name: string; address: string | null; postal_code: string | null; city: string | null; country: string | null }
interface Rent { amount_cents: unknown; paid_utc: string | null; method: unknown; paid: number }

/** Another organisation's lease answers exactly like a missing one. */
function loadLease(db: Db, user: ApiUser, id: string): Lease {
  const lease = stmt(db, "SELECT id, building_id, unit_ref, tenant_name FROM leases WHERE id = ? AND tenant_id = ?").get(id, user.tenantId);
  if (!lease) throw notFound("Bail introuvable");
  return lease as Lease;
}

/** The month's rent of the lease: a paid one when there is one, the most recently paid first. */
function loadRent(db: Db, user: ApiUser, lease: Lease, month: Month, key: string): Rent & { paid_utc: string } {
  const rent = stmt(db, `SELECT amount_cents, method, ${utcInstant("paid_at")} AS paid_utc, coalesce(paid_at, '') <> '' AS paid
    FROM rent_payments WHERE tenant_id = ? AND lease_id = ? AND substr(period, 1, 7) = ?
    ORDER BY paid DESC, paid_utc DESC, id LIMIT 1`).get(user.tenantId, lease.id, key) as Rent | undefined;
  const words = monthInWords(month);
  if (!rent) throw notFound(`Aucun loyer de ce bail pour ${words}`);
  const refused = (why: string) => new ApiFailure(409, `${why} : la quittance ne peut pas être émise`);
  if (!rent.paid) throw refused(`Le loyer de ${words} n’est pas encore encaissé`);
  if (rent.paid_utc === null) throw refused(`La date d’encaissement du loyer de ${words} est illisible`);
  const cents = rent.amount_cents;
  if (typeof cents !== "number" || !Number.isSafeInteger(cents) || cents < 0 || cents >= 1e14) throw refused(`Le montant du loyer de ${words} est invalide`);
  return { ...rent, paid_utc: rent.paid_utc };
}

const lines = (...parts: (string | null | undefined | false)[]) => parts.filter((p): p is string => typeof p === "string" && p !== "");

interface Receipt { org: Organisation; lease: Lease; building: Building | undefined; month: Month; cents: number; paidAt: number; method: string; issuedAt: number }

/** The receipt's text: the same for the same rent, but for its date of issue. */
function receiptText(r: Receipt): string {
  const zone = r.org.timezone;
  const period = `du ${dateInWords({ ...r.month, day: 1 })} au ${dateInWords({ ...r.month, day: daysInMonth(r.month) })}`;
  const renter = r.lease.tenant_name || "(non renseigné)";
  const figures = eurosInFigures(r.cents), words = eurosInWords(r.cents);
  const b = r.building;
  const city = b?.city ?? "";
  return [
    "QUITTANCE DE LOYER",
    `Période : ${period}`,
    "",
    "Bailleur, représenté par son mandataire :",
    ...lines(r.org.name, r.org.email && `Courriel : ${r.org.email}`, r.org.phone && `Téléphone : ${r.org.phone}`),
    "",
    "Locataire :",
    renter,
    "",
    "Logement loué :",
    ...lines(r.lease.unit_ref, b?.name, b?.address, [b?.postal_code, b?.city].filter(Boolean).join(" "), b?.country),
    "",
    `${r.org.name}, agissant en qualité de mandataire du bailleur, déclare avoir reçu du locataire désigné ci-dessus la somme de `
      + `${figures} (${words}) au titre du loyer et des charges du logement désigné ci-dessus pour la période ${period}, `
      + "et lui en donne quittance, sous réserve de tous droits.",
    "",
    `Montant reçu : ${figures}`,
    `Soit en toutes lettres : ${words}`,
    `Date du paiement : ${dateInWords(localDate(r.paidAt, zone))}`,
    ...lines(r.method && `Mode de paiement : ${r.method}`),
    "",
    "Cette quittance annule tous les reçus qui auraient pu être établis précédemment en cas de paiement partiel du montant ci-dessus.",
    "",
    `Fait${city ? ` à ${city}` : ""}, le ${dateInWords(localDate(r.issuedAt, zone))}`,
    `Pour le bailleur, son mandataire : ${r.org.name}`,
  ].join("\n");
}

export const rentalRoutes = (): ApiRoute[] => [
  {
    method: "POST", path: "/api/v1/modules/rental/leases/:lease_id/quittance",
    handler: async (ctx) => {
      const { env: { db }, user } = ctx;
      const request = await jsonObject(ctx.req);
      const month = parseMonth(request.month);
      if (!month) throw badRequest("Champ « month » invalide : mois au format AAAA-MM attendu");
      const lease = loadLease(db, user, ctx.params.lease_id);
      const rent = loadRent(db, user, lease, month, request.month as string);
      const building = lease.building_id === null ? undefined
        : stmt(db, "SELECT name, address, postal_code, city, country FROM buildings WHERE id = ? AND tenant_id = ?").get(lease.building_id, user.tenantId) as Building | undefined;
      const cents = rent.amount_cents as number;
      const text = receiptText({
        org: organisation(db, user.tenantId), lease, building, month, cents,
        paidAt: Date.parse(rent.paid_utc), method: methodLabel(rent.method), issuedAt: Date.now(),
      });
      sendJson(ctx.res, 200, { period: monthInWords(month), amount_eur: euros(cents), text });
    },
  },
];
