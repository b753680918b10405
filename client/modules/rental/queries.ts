/** What the palette reads of a lease it found (the search index gives the ids). */
export const LEASE_SEARCH_SELECT = 'SELECT id, tenant_name, unit_ref FROM leases';

/** Every lease: those with an end date first, soonest ending first; then those without, by renter. */
export const LEASES_SQL = ['SELECT * FROM leases', 'ORDER BY end_date IS NULL, end_date ASC, tenant_name ASC'].join('\n');

const withLease = ['SELECT p.*, l.tenant_name, l.unit_ref', 'FROM rent_payments p', 'JOIN leases l ON l.id = p.lease_id'];

/** Rents received, most recent month first; a rent whose lease is not here is left out. */
export const RECEIVED_RENTS_SQL = [...withLease, 'WHERE p.paid_at IS NOT NULL', 'ORDER BY p.period DESC'].join('\n');

/** Rents still expected, oldest due date first. */
export const EXPECTED_RENTS_SQL = [...withLease, 'WHERE p.paid_at IS NULL', 'ORDER BY p.period ASC'].join('\n');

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
