/** What the palette reads of a lease it found (the search index gives the ids). */
export const LEASE_SEARCH_SELECT = 'SELECT id, tenant_name, unit_ref FROM leases';

/** Every lease: those with an end date first, soonest ending first; then those without, by renter. */
export const LEASES_SQL = ['SELECT * FROM leases', 'ORDER BY end_date IS NULL, end_date ASC, tenant_name ASC'].join('\n');

const ENDED = 'FROM leases WHERE end_date IS NOT NULL';

/**
 * One window of `LEASES_SQL`'s rows: the first parameter is the number of rows, the second
 * the first one. The list is the leases with an end date in their order, then those
 * without, each read on the index of end dates and renters: a window reads only its own
 * rows, where the whole statement would sort every lease first.
 */
export const LEASES_WINDOW_SQL = [
  'SELECT * FROM (',
  `  SELECT * FROM (SELECT * ${ENDED} ORDER BY end_date ASC, tenant_name ASC LIMIT ?1 OFFSET ?2)`,
  '  UNION ALL',
  '  SELECT * FROM (SELECT * FROM leases WHERE end_date IS NULL ORDER BY tenant_name ASC',
  `    LIMIT max(0, ?1 - max(0, (SELECT count(*) ${ENDED}) - ?2)) OFFSET max(0, ?2 - (SELECT count(*) ${ENDED})))`,
  ')',
  'ORDER BY end_date IS NULL, end_date ASC, tenant_name ASC',
].join('\n');

/** How many leases `LEASES_SQL` lists, in `n`. */
export const LEASES_COUNT_SQL = 'SELECT count(*) AS n FROM leases';

/**
 * The leases that may have ended or end soon, with what their status is read from: those
 * not terminated whose end date, as text, comes before the day given as parameter, and
 * those without end date whose stored status says so. An ISO date or date-time begins
 * with its day, so every lease ending before that day is among them; so is an end date
 * that is not a date, which the status then reads as running.
 */
export const ENDING_LEASES_SQL = [
  "SELECT end_date, status FROM leases WHERE end_date < ? AND end_date != '' AND coalesce(status, 'ACTIVE') != 'TERMINATED'",
  // Apart, so that each part is read on the index of end dates.
  "UNION ALL SELECT end_date, status FROM leases WHERE end_date IS NULL AND status IN ('EXPIRING', 'EXPIRED')",
  "UNION ALL SELECT end_date, status FROM leases WHERE end_date = '' AND status IN ('EXPIRING', 'EXPIRED')",
].join('\n');

/**
 * How many leases come before the one whose id is the parameter in `LEASES_SQL`'s order,
 * in `n`: its place in the list. Leases alike in end date and renter come in no set order,
 * so the place is that of the first of them.
 */
export const LEASE_PLACE_SQL = [
  'SELECT count(*) AS n FROM leases l, (SELECT end_date AS e, tenant_name AS t FROM leases WHERE id = ?) c',
  'WHERE (l.end_date IS NULL) < (c.e IS NULL)',
  '  OR ((l.end_date IS NULL) = (c.e IS NULL) AND (l.end_date < c.e',
  '    OR (l.end_date IS c.e AND (l.tenant_name < c.t OR (l.tenant_name IS NULL AND c.t IS NOT NULL)))))',
].join('\n');

const withLease = ['SELECT p.*, l.tenant_name, l.unit_ref', 'FROM rent_payments p', 'JOIN leases l ON l.id = p.lease_id'];
const counting = (what: string) => [`SELECT ${what}`, 'FROM rent_payments p', 'JOIN leases l ON l.id = p.lease_id'];
const RECEIVED = 'WHERE p.paid_at IS NOT NULL';
const EXPECTED = 'WHERE p.paid_at IS NULL';

/** Rents received, most recent month first; a rent whose lease is not here is left out. */
export const RECEIVED_RENTS_SQL = [...withLease, RECEIVED, 'ORDER BY p.period DESC'].join('\n');

/** How many rents `RECEIVED_RENTS_SQL` lists, in `n`. */
export const RECEIVED_RENTS_COUNT_SQL = [...counting('count(*) AS n'), RECEIVED].join('\n');

/** Rents still expected, oldest due date first. */
export const EXPECTED_RENTS_SQL = [...withLease, EXPECTED, 'ORDER BY p.period ASC'].join('\n');

/** How many rents `EXPECTED_RENTS_SQL` lists, in `n`, and their amounts added up in `cents` (a missing one counting 0). */
export const EXPECTED_RENTS_TOTAL_SQL = [...counting('count(*) AS n, total(p.amount_cents) AS cents'), EXPECTED].join('\n');

export interface ExpectedTotal {
  n: number;
  cents: number;
}

export interface Lease {
  id: string;
  tenant_name: string | null;
  unit_ref: string | null;
  monthly_rent: number | null;
  start_date: string | null;
  end_date: string | null;
  status: string | null;
}

export interface Rent {
  id: string;
  lease_id: string;
  period: string | null;
  amount_cents: number | null;
  paid_at: string | null;
  tenant_name: string | null;
  unit_ref: string | null;
}

/** The month a rent is for: the first seven characters of its due date ("2025-03"). */
export const rentMonth = (rent: Pick<Rent, 'period'>): string => (rent.period ?? '').slice(0, 7);
