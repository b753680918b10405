import { stmt } from "../db/open.js";
import { sendJson } from "../util/http.js";
import { addMonths, dateKey, localDate, monthKey, monthStart, parseMonth } from "../util/months.js";
import { badRequest, type ApiRoute } from "./context.js";
import { organisation } from "./tenant.js";
import { requiredQuery } from "./validate.js";
import { centsOf, euros, methodLabel, utcInstant } from "./rents.js";

interface Collected { id: string; amount_cents: unknown; method: unknown; tenant_name: string | null; unit_ref: string | null; paid_utc: string }
interface MonthSums { month: string; expected: number; collected: number }

const balanceMonths = 12;

/** The journal and the balance, computed from the organisation's rents at each request. */
export const accountingRoutes = (): ApiRoute[] => [
  {
    method: "GET", path: "/api/v1/modules/accounting/journal",
    handler: ({ res, url, env: { db }, user }) => {
      const key = requiredQuery(url, "month");
      const month = parseMonth(key);
      if (!month) throw badRequest("Paramètre « month » invalide : mois au format AAAA-MM attendu");
      const zone = organisation(db, user.tenantId).timezone;
      // The month's bounds in the organisation's zone, as UTC text comparable with the normalised instants.
      const from = new Date(monthStart(month, zone)).toISOString(), to = new Date(monthStart(addMonths(month, 1), zone)).toISOString();
      const paid = utcInstant("p.paid_at");
      const rows = stmt(db, `SELECT p.id, p.amount_cents, p.method, l.tenant_name, l.unit_ref, ${paid} AS paid_utc
        FROM rent_payments p LEFT JOIN leases l ON l.id = p.lease_id AND l.tenant_id = p.tenant_id
        WHERE p.tenant_id = ? AND ${paid} >= ? AND ${paid} < ? ORDER BY paid_utc, p.id`).all(user.tenantId, from, to) as Collected[];
      let total = 0;
      const entries = rows.map((r) => {
        const cents = centsOf(r.amount_cents);
        total += cents;
        return {
          id: r.id, label: r.tenant_name ?? "", reference: r.unit_ref ?? "", paid_at: dateKey(localDate(Date.parse(r.paid_utc), zone)),
          method: methodLabel(r.method), amount: euros(cents),
        };
      });
      sendJson(res, 200, { month: key, total: euros(total), entries });
    },
  },
  {
    method: "GET", path: "/api/v1/modules/accounting/balance",
    handler: ({ res, env: { db }, user }) => {
      const zone = organisation(db, user.tenantId).timezone;
      const current = localDate(Date.now(), zone);
      const months = Array.from({ length: balanceMonths }, (_, i) => monthKey(addMonths(current, i - balanceMonths + 1)));
      const cents = "CASE WHEN typeof(amount_cents) IN ('integer', 'real') THEN round(amount_cents) ELSE 0 END";
      const sums = stmt(db, `SELECT substr(period, 1, 7) AS month, sum(${cents}) AS expected,
          sum(CASE WHEN coalesce(paid_at, '') <> '' THEN ${cents} ELSE 0 END) AS collected
        FROM rent_payments WHERE tenant_id = ? AND substr(period, 1, 7) BETWEEN ? AND ? GROUP BY 1`)
        .all(user.tenantId, months[0], months[months.length - 1]) as MonthSums[];
      const byMonth = new Map(sums.map((s) => [s.month, s]));
      sendJson(res, 200, {
        months: months.map((month) => {
          const expected = centsOf(byMonth.get(month)?.expected), collected = centsOf(byMonth.get(month)?.collected);
          return { month, expected: euros(expected), collected: euros(collected), outstanding: euros(expected - collected) };
        }),
      });
    },
  },
];
