import { SERVER_OWNED_TABLES } from './tables';

/**
 * Rows the sync service sends whose data is not a JSON text are not stored. The sync client
 * keeps each synced row as JSON in "ps_data__{table}", and everything built on it reads
 * that JSON: the table's view (every column), the schema's indexes (their expressions run
 * at each write) and the palette's search index. One unreadable row would fail the sync
 * client's write of the whole checkpoint ("malformed JSON"), and once stored, every read of
 * its table. Skipped, the row is simply missing from this replica; the version of it already
 * there, if any, stays, and a later readable version is stored as usual. NULL data (no
 * columns) is readable and kept.
 */
export function unreadableRowStatements(table: string): string[] {
  const data = `ps_data__${table}`;
  const skip = `WHEN NOT json_valid(NEW.data) BEGIN SELECT RAISE(IGNORE); END`;
  return [
    `CREATE TRIGGER IF NOT EXISTS tavrin_unreadable_${table}_insert BEFORE INSERT ON ${data} ${skip}`,
    `CREATE TRIGGER IF NOT EXISTS tavrin_unreadable_${table}_update BEFORE UPDATE OF data ON ${data} ${skip}`,
  ];
}

interface GuardTarget {
  writeTransaction<T>(run: (tx: { execute(sql: string): Promise<unknown> }) => Promise<T>): Promise<T>;
}

/** Guard every server-owned table of the replica; runs once the sync client has made its tables. */
export async function skipUnreadableRows(db: GuardTarget): Promise<void> {
  await db.writeTransaction(async (tx) => {
    for (const table of SERVER_OWNED_TABLES) for (const statement of unreadableRowStatements(table)) await tx.execute(statement);
  });
}
