import { column, Schema, Table } from '@powersync/web';

// The sync client adds the text primary key `id` to every table itself.
const actionable_items = new Table(
  {
    tenant_id: column.text,
    source_event_id: column.text,
    assigned_to: column.text,
    category: column.text,
    title: column.text,
    status: column.text,
    // A number in text form, as the service sends it; readers convert it.
    priority: column.text,
    ai_summary: column.text,
    ai_draft_reply: column.text,
    raw_body: column.text,
    sender_name: column.text,
    sender_email: column.text,
    sender_phone: column.text,
    created_at: column.text,
    updated_at: column.text,
    snoozed_until: column.text,
    enriched_at: column.text,
  },
  {
    // The orders of the feed's tabs and of the open incidents: with them a statement reads
    // its first rows in order instead of sorting the whole table.
    indexes: {
      by_priority: ['priority', '-updated_at'],
      by_update: ['-updated_at'],
      incidents: ['category', 'created_at'],
    },
  },
);

// Received and stored although no view reads it locally.
const events = new Table({
  tenant_id: column.text,
  type: column.text,
  occurred_at: column.text,
  entity_id: column.text,
  created_at: column.text,
});

const leases = new Table(
  {
    tenant_id: column.text,
    building_id: column.text,
    unit_ref: column.text,
    tenant_name: column.text,
    monthly_rent: column.integer,
    deposit: column.integer,
    start_date: column.text,
    end_date: column.text,
    status: column.text,
    created_at: column.text,
    updated_at: column.text,
  },
  {
    indexes: {
      // The leases in the order they are listed (those with an end date, then those
      // without), and those ending before a day: a window of them, or the few that end
      // soon, is read without sorting or reading every lease.
      by_end: ['end_date', 'tenant_name'],
    },
  },
);

const rent_payments = new Table(
  {
    tenant_id: column.text,
    lease_id: column.text,
    period: column.text,
    amount_cents: column.integer,
    paid_at: column.text,
    method: column.text,
    created_at: column.text,
    updated_at: column.text,
  },
  {
    indexes: {
      // The expected rents: the unpaid ones are one range of it, already by due date, so
      // their statement neither reads the other rents nor sorts. It holds every column
      // too: the rows and the lease to join are read from it rather than drawn out of each
      // row's JSON again.
      by_payment: ['paid_at', 'period', 'lease_id', 'tenant_id', 'amount_cents', 'method', 'created_at', 'updated_at'],
      // The received rents in period order, read backwards: a window of them is the next
      // few entries, and the rents skipped before it are passed over with their lease
      // joined from the index alone, no row read and nothing sorted.
      by_period: ['period', 'paid_at', 'lease_id'],
    },
  },
);

// Written by the client only; the service never sends its rows back, so an uploaded row
// leaves the replica at the next checkpoint after its write checkpoint.
const offline_queue = new Table({
  operation: column.text,
  payload: column.text,
  status: column.text,
  retry_count: column.integer,
  created_at: column.text,
});

// Intents the service refused for good, set aside so that later ones go through. Kept on
// this machine only (never uploaded, never synchronised) until the user retries or drops
// them; cleared with the replica at sign-out. The id is the queue row's.
const failed_intents = new Table(
  {
    operation: column.text,
    payload: column.text,
    // The HTTP status of the refusal.
    status: column.integer,
    // The service's message.
    message: column.text,
    failed_at: column.text,
  },
  { localOnly: true },
);

/**
 * The local schema of the replica: four tables the service owns, the offline queue and
 * the intents set aside.
 */
export const appSchema = new Schema({ actionable_items, events, leases, rent_payments, offline_queue, failed_intents });

/** Row types of the replica's tables, by table name. */
export type ReplicaTables = (typeof appSchema)['types'];
