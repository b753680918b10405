// Apart from the schema, whose sync-client classes load with the replica, not with the page.

/** The tables only the sync service writes; the client must never upload to them. */
export const SERVER_OWNED_TABLES = ['actionable_items', 'events', 'leases', 'rent_payments'] as const;
export const OFFLINE_QUEUE_TABLE = 'offline_queue';
